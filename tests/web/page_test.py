#!/usr/bin/python3
"""The page in headless Chromium: plays the demo and the picture quest through.

Usage: page_test.py SITE_FOLDER [unittest args]; SITE_FOLDER is build-web (its site/ is served).
"""
import functools
import http.server
import os
import pathlib
import sys
import tempfile
import threading
import unittest
import zipfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

SITE = os.path.join(sys.argv[1] if len(sys.argv) > 1 else 'build-web', 'site')
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    asked = []  # every path the page asked the server for

    def log_message(self, *args):
        pass

    def do_GET(self):
        QuietHandler.asked.append(self.path)
        if self.path == '/net/part.qst':
            # A network include the page fetches from its own server.
            body = ':часть\r\npln Загружено из сети.\r\nend\r\n'.encode('cp1251')
            self.send_response(200)
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        handler = functools.partial(QuietHandler, directory=SITE)
        cls.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.base = f'http://127.0.0.1:{cls.server.server_address[1]}/'
        options = webdriver.ChromeOptions()
        options.binary_location = '/usr/bin/chromium'
        for arg in ('--headless=new', '--window-size=1100,760', '--disable-gpu',
                    '--disable-dev-shm-usage', '--autoplay-policy=no-user-gesture-required'):
            options.add_argument(arg)
        if os.geteuid() == 0:
            options.add_argument('--no-sandbox')
        # The driver is the system's own; Selenium never fetches one.
        cls.driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()
        cls.server.server_close()

    def setUp(self):
        self.forget_games()

    def forget_games(self):
        """Each test starts with no game kept in the browser."""
        self.driver.execute_cdp_cmd('Storage.clearDataForOrigin',
                                    {'origin': self.base.rstrip('/'), 'storageTypes': 'indexeddb'})

    def open(self, query=''):
        self.driver.get(self.base + query)
        self.wait(lambda d: d.find_element(By.TAG_NAME, 'body').get_attribute('data-ready') == 'true')

    def wait(self, condition, timeout=10):
        return WebDriverWait(self.driver, timeout).until(condition)

    def named(self, name):
        return self.driver.find_element(By.CSS_SELECTOR, f'[aria-label="{name}"]')

    def output(self):
        return self.driver.find_element(By.ID, 'output').text

    def wait_text(self, text):
        self.wait(lambda d: text in self.output(), timeout=10)

    def frame_text(self, frame):
        self.driver.switch_to.frame(frame)
        try:
            return self.driver.find_element(By.TAG_NAME, 'body').text
        finally:
            self.driver.switch_to.default_content()

    def list_buttons(self, name):
        return self.named(name).find_elements(By.TAG_NAME, 'button')

    def press(self, list_name, caption):
        for b in self.list_buttons(list_name):
            if b.text == caption:
                b.click()
                return
        self.fail(f'no button {caption!r} in {list_name}: {[b.text for b in self.list_buttons(list_name)]}')

    def test_demo_plays_through_input_inventory_and_buttons(self):
        self.open('?quest=demo.qst')
        self.wait_text('Как вас зовут?')
        self.assertEqual(self.driver.find_element(By.ID, 'output').get_attribute('role'), 'log')
        line = self.named('Ввод')
        self.wait(lambda d: line.is_displayed())
        line.send_keys('Аня', Keys.ENTER)
        self.wait_text('Что ж, Аня, пора за дело.')
        self.assertNotIn('Как вас зовут?', self.output())
        self.assertFalse(line.is_displayed())

        # The inventory's actions menu: the default action runs the item's location.
        self.wait(lambda d: any(b.text == 'записка' for b in self.list_buttons('Инвентарь')))
        self.press('Инвентарь', 'записка')
        menu = self.named('Действия')
        self.wait(lambda d: menu.is_displayed())
        actions = [b.text for b in menu.find_elements(By.TAG_NAME, 'button')]
        self.assertIn('Осмотреть', actions)
        for b in menu.find_elements(By.TAG_NAME, 'button'):
            if b.text == 'Осмотреть':
                b.click()
                break
        self.wait_text('Дорогой сменщик!')

        # A button is a real button with the window's caption; the keyboard presses it too.
        self.assertEqual([b.text for b in self.list_buttons('Кнопки')], ['1. Спуститься к берегу'])
        self.list_buttons('Кнопки')[0].send_keys(Keys.ENTER)
        self.wait_text('Вы на каменистом берегу.')
        self.assertIn('1. Бросить камешек', [b.text for b in self.list_buttons('Кнопки')])
        self.driver.save_screenshot(os.path.join(os.path.dirname(SITE), 'page.png'))

    def test_undo_takes_back_a_button_and_an_input(self):
        self.open('?quest=demo.qst')
        self.wait_text('Как вас зовут?')
        undo = self.driver.find_element(By.CSS_SELECTOR, '[data-command=undo]')
        self.assertFalse(undo.is_enabled())
        self.named('Ввод').send_keys('Аня', Keys.ENTER)
        self.wait_text('Что ж, Аня, пора за дело.')
        self.press('Кнопки', '1. Спуститься к берегу')
        self.wait_text('Вы на каменистом берегу.')
        # Ctrl+Z takes the button back: the screen before it returns.
        webdriver.ActionChains(self.driver).key_down(Keys.CONTROL).send_keys('z').key_up(Keys.CONTROL).perform()
        self.wait(lambda d: 'Вы на каменистом берегу.' not in self.output())
        self.assertIn('Что ж, Аня, пора за дело.', self.output())
        self.assertEqual([b.text for b in self.list_buttons('Кнопки')], ['1. Спуститься к берегу'])
        # The menu's item takes the name back; then nothing is left to undo.
        self.driver.find_element(By.ID, 'menu-file').click()
        undo.click()
        self.wait_text('Как вас зовут?')
        self.assertNotIn('Аня', self.output())
        self.wait(lambda d: self.named('Ввод').is_displayed())
        self.assertFalse(undo.is_enabled())

    def test_picture_click_gives_coordinates_and_overlays_their_number(self):
        self.open()
        folder = os.path.join(ROOT, 'samples', 'quests', 'pictures')
        files = [os.path.join(folder, n) for n in ('sad.qst', 'garden.png', 'bird.png', 'apple.png')]
        self.driver.find_element(By.ID, 'quest-file').send_keys('\n'.join(files))
        self.wait_text('Калитка скрипнула')
        self.assertEqual(self.driver.title, 'Tavrin 1.27 beta 2')
        stage = self.driver.find_element(By.ID, 'picture-stage')
        self.wait(lambda d: stage.is_displayed())
        images = stage.find_elements(By.TAG_NAME, 'img')
        self.wait(lambda d: all(d.execute_script('return arguments[0].complete && arguments[0].naturalWidth > 0', i)
                                for i in images))
        self.assertEqual(self.driver.find_element(By.ID, 'picture-caption').text, 'Сад')
        main = images[0]
        # Grass is below 120 units; the sky above the tree's left.
        for x, y, text in ((100, 150, 'Мягкая трава.'), (100, 20, 'Чистое небо')):
            self.driver.execute_script(
                'const r = arguments[0].getBoundingClientRect();'
                'arguments[0].dispatchEvent(new MouseEvent("mousedown", {bubbles: true, button: 0,'
                ' clientX: r.left + arguments[1], clientY: r.top + arguments[2]}));', main, x, y)
            self.wait_text(text)
        # The apple (the second overlay) goes once clicked, into the inventory.
        images[2].click()
        self.wait_text('Вы подняли яблоко')
        self.wait(lambda d: any(b.text == 'яблоко' for b in self.list_buttons('Инвентарь')))
        self.assertEqual(len(stage.find_elements(By.CSS_SELECTOR, 'img.overlay')), 1)

    def test_html_pages_show_in_a_sandboxed_frame(self):
        self.open()
        self.driver.find_element(By.ID, 'quest-file').send_keys(
            os.path.join(ROOT, 'samples', 'quests', 'html', 'pismo.qst'))
        self.named('Ввод').send_keys('Вера', Keys.ENTER)
        frame = self.driver.find_element(By.ID, 'html-pane')
        self.wait(lambda d: frame.is_displayed())
        self.assertNotRegex(frame.get_attribute('sandbox'), 'allow-scripts|allow-same-origin')
        self.assertFalse(self.driver.find_element(By.ID, 'output').is_displayed())
        self.wait(lambda d: '«Вера — лично в руки»' in self.frame_text(frame))
        # A digit chooses a button as in the window.
        webdriver.ActionChains(self.driver).send_keys('1').perform()
        self.wait(lambda d: 'Здравствуйте, Вера!' in self.frame_text(frame))

    def test_a_saved_game_is_kept_in_the_browser_and_loads_after_a_reload(self):
        quest = os.path.join(ROOT, 'tests', 'web', 'save.qst')
        self.open()
        self.driver.find_element(By.ID, 'quest-file').send_keys(quest)
        self.wait_text('Начало.')
        self.press('Кнопки', '1. Сохранить')
        self.dialog()
        self.assertEqual(self.driver.find_element(By.ID, 'dialog-field').get_attribute('value'), 'save')
        self.answer('Сохранить')
        self.wait(lambda d: 'Игра сохранена' in d.find_element(By.ID, 'status').text)
        self.press('Кнопки', '1. Дальше')
        self.wait_text('Всё потеряно.')
        self.open()
        self.driver.find_element(By.ID, 'quest-file').send_keys(quest)
        # The game goes on where it stopped; the saved one is loaded over it.
        self.wait_text('Всё потеряно.')
        self.driver.find_element(By.ID, 'menu-file').click()
        self.driver.find_element(By.CSS_SELECTOR, '[data-command=load]').click()
        dialog = self.driver.find_element(By.CSS_SELECTOR, '[role=dialog]')
        self.wait(lambda d: 'Какую игру загрузить?' in dialog.text)
        choices = dialog.find_elements(By.TAG_NAME, 'button')
        self.assertEqual([b.text for b in choices],
                         ['save.qsv', 'С диска...', 'Скачать последнюю', 'Отмена'])
        choices[0].click()
        self.wait_text('Клад: 42.')
        self.assertNotIn('Всё потеряно.', self.output())

    def test_a_reload_continues_the_game_until_a_new_game(self):
        self.open('?quest=demo.qst')
        self.named('Ввод').send_keys('Аня', Keys.ENTER)
        self.wait_text('Что ж, Аня, пора за дело.')
        self.press('Кнопки', '1. Спуститься к берегу')
        self.wait_text('Вы на каменистом берегу.')
        self.open('?quest=demo.qst')
        self.wait(lambda d: 'продолжена' in d.find_element(By.ID, 'status').text)
        self.assertIn('Вы на каменистом берегу.', self.output())
        self.assertNotIn('Как вас зовут?', self.output())
        self.assertIn('1. Бросить камешек', [b.text for b in self.list_buttons('Кнопки')])
        # A new game starts over, and a reload no longer brings the old one back.
        self.driver.find_element(By.ID, 'menu-file').click()
        self.driver.find_element(By.CSS_SELECTOR, '[data-command=new]').click()
        self.wait_text('Как вас зовут?')
        self.open('?quest=demo.qst')
        self.wait_text('Как вас зовут?')
        self.assertNotIn('Аня', self.output())

    def test_a_continued_game_shows_its_quests_pictures(self):
        folder = os.path.join(ROOT, 'samples', 'quests', 'pictures')
        files = '\n'.join(os.path.join(folder, n) for n in ('sad.qst', 'garden.png', 'bird.png', 'apple.png'))
        # Another quest opened first gives this one another folder than after the reload.
        self.open('?quest=demo.qst')
        self.wait_text('Как вас зовут?')
        self.driver.find_element(By.ID, 'quest-file').send_keys(files)
        self.wait_text('Калитка скрипнула')
        stage = self.driver.find_element(By.ID, 'picture-stage')
        self.wait(lambda d: len(stage.find_elements(By.TAG_NAME, 'img')) == 3)
        stage.find_elements(By.TAG_NAME, 'img')[2].click()
        self.wait_text('Вы подняли яблоко')
        self.open()
        self.driver.find_element(By.ID, 'quest-file').send_keys(files)
        self.wait(lambda d: 'продолжена' in d.find_element(By.ID, 'status').text)
        stage = self.driver.find_element(By.ID, 'picture-stage')
        self.wait(lambda d: stage.is_displayed())
        images = stage.find_elements(By.TAG_NAME, 'img')
        self.assertEqual(len(images), 2)
        self.wait(lambda d: all(d.execute_script('return arguments[0].complete && arguments[0].naturalWidth > 0', i)
                                for i in images))

    def test_a_zip_opens_with_its_files_and_hostile_zips_are_refused(self):
        folder = os.path.join(ROOT, 'samples', 'quests', 'pictures')
        with tempfile.TemporaryDirectory() as temp:
            def make(name, entries, claimed=None):
                path = os.path.join(temp, name)
                with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
                    for entry, data in entries:
                        z.writestr(entry, data)
                if claimed is not None:
                    # The directory claims a small size for every entry: only unpacking tells.
                    raw = bytearray(pathlib.Path(path).read_bytes())
                    at = raw.find(b'PK\x01\x02')
                    while at >= 0:
                        raw[at + 24:at + 28] = claimed.to_bytes(4, 'little')
                        at = raw.find(b'PK\x01\x02', at + 4)
                    pathlib.Path(path).write_bytes(raw)
                return path

            good = make('sad.zip', [('sad/' + n, pathlib.Path(folder, n).read_bytes())
                                    for n in ('sad.qst', 'garden.png', 'bird.png', 'apple.png')])
            self.open()
            self.driver.find_element(By.ID, 'quest-file').send_keys(good)
            self.wait_text('Калитка скрипнула')
            stage = self.driver.find_element(By.ID, 'picture-stage')
            self.wait(lambda d: d.execute_script(
                'return [...arguments[0].querySelectorAll("img")].every(i => i.complete && i.naturalWidth > 0)', stage))

            zeros = [('a.qst', b'pln x'), ('zeros.bin', bytes(300 << 20))]
            pathlib.Path(temp, 'broken.zip').write_bytes(b'PK\x03\x04 no archive')
            big = pathlib.Path(temp, 'big.qst')
            with open(big, 'wb') as f:
                f.truncate((64 << 20) + 1)
            for name, path, said in (
                    ('climb.zip', make('climb.zip', [('../sad.qst', b'pln x')]),
                     'Архив climb.zip не открыть: в архиве есть имя вне его папки: ../sad.qst'),
                    ('bomb.zip', make('bomb.zip', zeros), 'Архив bomb.zip не открыть: архив распаковывается больше чем в 256 МБ'),
                    ('liar.zip', make('liar.zip', zeros, 10), 'Архив liar.zip не открыть: архив распаковывается больше чем в 256 МБ'),
                    ('many.zip', make('many.zip', [(f'{i}.txt', b'') for i in range(10001)]),
                     'Архив many.zip не открыть: в архиве больше 10 000 файлов'),
                    ('broken.zip', str(pathlib.Path(temp, 'broken.zip')), 'Архив broken.zip не открыть: это не архив zip'),
                    ('big.qst', str(big), 'Файл big.qst слишком велик'),
                    # Unpacked, the quest is over the player's limit, which the player tells.
                    ('huge.zip', make('huge.zip', [('huge.qst', bytes((64 << 20) + 1))]), 'Квест больше 64 МБ')):
                # The page's own messages are titled so; the player's carry the window's caption.
                title = 'Tavrin 1.27 beta 2' if name == 'huge.zip' else 'Ошибка'
                with self.subTest(name):
                    self.driver.find_element(By.ID, 'quest-file').send_keys(path)
                    dialog = self.driver.find_element(By.CSS_SELECTOR, '[role=dialog]')
                    self.wait(lambda d: dialog.is_displayed(), timeout=30)
                    self.assertIn(said, dialog.text)
                    self.assertEqual(self.driver.find_element(By.ID, 'dialog-title').text, title)
                    # The page's own messages have the OK of the game's message boxes.
                    self.assertEqual([b.text for b in dialog.find_elements(By.TAG_NAME, 'button')], ['ОК'])
                    dialog.find_element(By.TAG_NAME, 'button').click()
                    self.wait(lambda d: not dialog.is_displayed())
                    # The game that was open goes on.
                    self.assertIn('Калитка скрипнула', self.output())
            # ... with its files: the apple goes into the inventory and the garden is drawn again.
            stage.find_elements(By.CSS_SELECTOR, 'img.overlay')[1].click()
            self.wait_text('Вы подняли яблоко')
            self.wait(lambda d: d.execute_script(
                'const all = [...arguments[0].querySelectorAll("img")];'
                'return all.length === 2 && all.every(i => i.complete && i.naturalWidth > 0)', stage))

    def test_a_quest_reaches_no_file_of_a_quest_opened_before(self):
        with tempfile.TemporaryDirectory() as temp:
            first = pathlib.Path(temp, 'first')
            first.mkdir()
            (first / 'first.qst').write_bytes(':start\r\npln Папка:#quest_path$|\r\nend\r\n'.encode('cp1251'))
            (first / 'part.qst').write_bytes(':часть\r\npln Чужое.\r\nend\r\n'.encode('cp1251'))
            self.open()
            self.driver.find_element(By.ID, 'quest-file').send_keys(
                '\n'.join(str(first / n) for n in ('first.qst', 'part.qst')))
            self.wait_text('Папка:')
            folder = self.output().split('Папка:')[1].split('|')[0]
            # The first quest's file by its full name, and by a name that climbs to it.
            climb = '../' * 12 + folder.lstrip('/\\')
            second = pathlib.Path(temp, 'second.qst')
            second.write_bytes('\r\n'.join([
                ':start', 'pln Начало.', 'proc часть', 'pln Конец.', 'end',
                f'include {folder}part.qst', f'include {climb}part.qst', '']).encode('cp1251'))
            self.driver.find_element(By.ID, 'quest-file').send_keys(str(second))
            self.wait_text('Конец.')
            self.assertNotIn('Чужое.', self.output())

    def test_the_colour_scheme_is_a_preference_kept_between_visits(self):
        self.open('?quest=demo.qst')
        self.wait_text('Как вас зовут?')
        output = self.driver.find_element(By.ID, 'output')
        self.assertEqual(output.value_of_css_property('background-color'), 'rgba(255, 255, 255, 1)')
        self.driver.find_element(By.ID, 'menu-view').click()
        self.driver.find_element(By.CSS_SELECTOR, '[data-scheme=true]').click()
        self.addCleanup(self.driver.execute_script, 'localStorage.clear()')
        self.wait(lambda d: output.value_of_css_property('background-color') == 'rgba(0, 0, 0, 1)')
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, '#output span').value_of_css_property('color'),
                         'rgba(192, 192, 192, 1)')
        self.open('?quest=demo.qst')
        self.wait_text('Как вас зовут?')
        output = self.driver.find_element(By.ID, 'output')
        self.assertEqual(output.value_of_css_property('background-color'), 'rgba(0, 0, 0, 1)')
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, '[data-scheme=true]').get_attribute('aria-checked'),
                         'true')

    def test_a_page_shows_its_quests_pictures_and_sends_nothing_out(self):
        pictures = os.path.join(ROOT, 'samples', 'quests', 'pictures')
        with tempfile.TemporaryDirectory() as temp:
            quest = pathlib.Path(temp, 'page.qst')
            quest.write_bytes('\r\n'.join([
                ':start', 'html true', '<html>', '<body><p>Страница</p>',
                '<img id="own" src="apple.png"><img id="climb" src="../../etc/passwd">',
                f'<img id="outside" src="{self.base}outside.png">',
                f'<a id="link" href="{self.base}elsewhere.html">Туда</a>',
                '<script>document.body.dataset.ran = 1</script>', '</body>', '</html>', 'end', '']).encode('cp1251'))
            self.open()
            QuietHandler.asked.clear()
            self.driver.find_element(By.ID, 'quest-file').send_keys(
                '\n'.join([str(quest), os.path.join(pictures, 'apple.png')]))
            frame = self.driver.find_element(By.ID, 'html-pane')
            self.wait(lambda d: 'Страница' in self.frame_text(frame))
            self.driver.switch_to.frame(frame)
            try:
                own = self.driver.find_element(By.ID, 'own')
                self.wait(lambda d: d.execute_script('return arguments[0].naturalWidth', own) > 0)
                self.assertIsNone(self.driver.find_element(By.ID, 'climb').get_attribute('src'))
                self.assertIsNone(self.driver.find_element(By.TAG_NAME, 'body').get_attribute('data-ran'))
                self.assertEqual(self.driver.find_element(By.ID, 'link').get_attribute('target'), '_blank')
            finally:
                self.driver.switch_to.default_content()
            self.assertEqual([p for p in QuietHandler.asked if 'outside' in p or 'elsewhere' in p], [])

    def test_keys_pauses_a_message_box_and_midi(self):
        self.open()
        self.driver.find_element(By.ID, 'quest-file').send_keys(os.path.join(ROOT, 'tests', 'web', 'keys.qst'))
        self.wait_text('Нажмите клавишу.')
        body = self.driver.find_element(By.TAG_NAME, 'body')
        # The keys' virtual-key codes, whatever the key types.
        for key, text in (('q', 'Код 81.'), (Keys.ENTER, 'Второй код 13.')):
            self.wait(lambda d: d.find_element(By.ID, 'status').text == 'Нажмите любую клавишу')
            webdriver.ActionChains(self.driver).send_keys(key).perform()
            self.wait_text(text)
        self.assertNotIn('После паузы.', self.output())
        self.wait_text('После паузы.')
        dialog = self.driver.find_element(By.CSS_SELECTOR, '[role=dialog]')
        self.wait(lambda d: dialog.is_displayed())
        self.assertEqual(self.driver.find_element(By.ID, 'dialog-title').text, 'Заголовок')
        self.assertEqual(self.driver.find_element(By.ID, 'dialog-text').text, 'Привет из квеста')
        # The buttons of the one table, in Russian.
        self.assertEqual([b.text for b in dialog.find_elements(By.TAG_NAME, 'button')], ['ОК'])
        self.driver.switch_to.active_element.send_keys(Keys.ENTER)
        self.wait_text('Ответ 1.')
        # MIDI does not play in the page, which says so once.
        self.wait(lambda d: 'Музыка MIDI в странице не играет.' in dialog.text)
        self.assertEqual([b.text for b in dialog.find_elements(By.TAG_NAME, 'button')], ['ОК'])
        self.driver.switch_to.active_element.send_keys(Keys.ENTER)
        self.wait(lambda d: not dialog.is_displayed())
        self.assertEqual(self.driver.switch_to.active_element.text, '1. Снова')

    def dialog(self):
        dialog = self.driver.find_element(By.CSS_SELECTOR, '[role=dialog]')
        self.wait(lambda d: dialog.is_displayed())
        return dialog

    def answer(self, caption):
        for b in self.dialog().find_elements(By.TAG_NAME, 'button'):
            if b.text == caption:
                b.click()
                return
        self.fail(f'no button {caption!r} in the dialog')

    def test_questions_wait_for_the_pages_dialogs_and_their_answers_go_on(self):
        self.open()
        self.driver.find_element(By.ID, 'quest-file').send_keys(os.path.join(ROOT, 'tests', 'web', 'ask.qst'))
        dialog = self.dialog()
        self.assertEqual(self.driver.find_element(By.ID, 'dialog-title').text, 'Развилка')
        self.assertEqual([b.text for b in dialog.find_elements(By.TAG_NAME, 'button')], ['Да', 'Нет', 'Отмена'])
        self.assertEqual(self.driver.switch_to.active_element.text, 'Да')
        # The rest of the statement waits for the answer.
        self.wait_text('Начало.')
        self.assertNotIn('Ответ', self.output())
        self.answer('Нет')
        self.wait_text('Ответ 7.\nВы остались.')
        self.wait(lambda d: d.find_element(By.ID, 'dialog-title').text == 'Знакомство')
        self.assertEqual(self.driver.find_element(By.ID, 'dialog-text').text, 'Как вас зовут?')
        field = self.driver.find_element(By.ID, 'dialog-field')
        self.assertEqual(self.driver.switch_to.active_element, field)
        # The input dialog's buttons as Qt's Russian translation reads them.
        self.assertEqual([b.text for b in dialog.find_elements(By.TAG_NAME, 'button')], ['OK', 'Отмена'])
        field.send_keys('Аня Лис', Keys.ENTER)
        self.wait_text('Имя: Аня Лис.')
        self.wait(lambda d: not dialog.is_displayed())

    def test_a_network_include_is_asked_about_and_fetched_by_the_page(self):
        with tempfile.TemporaryDirectory() as temp:
            # Another site (another host name) that allows the page nothing.
            other = self.base.replace('127.0.0.1', 'localhost')
            for site, address, answer, spliced, message in (
                    (self.base, 'net/part.qst', 'Да', True, None),
                    (self.base, 'net/part.qst', 'Нет', False, None),
                    (self.base, 'net/missing.qst', 'Да', False, 'сервер ответил 404'),
                    (other, 'net/part.qst', 'Да', False, 'сайт не дал его этой странице')):
                with self.subTest(address=site + address, answer=answer):
                    quest = pathlib.Path(temp, 'net.qst')
                    quest.write_bytes('\r\n'.join([
                        ':start', 'pln Начало.', 'proc часть', 'pln Конец.', 'end',
                        f'include {site}{address}', '']).encode('cp1251'))
                    # The same quest opened again would go on where the last case stopped.
                    self.forget_games()
                    self.open()
                    QuietHandler.asked.clear()
                    self.driver.find_element(By.ID, 'quest-file').send_keys(str(quest))
                    self.assertIn(site + address, self.dialog().text)
                    self.answer(answer)
                    if message:
                        self.wait(lambda d: message in self.dialog().text)
                        self.assertIn(f'Файл {site}{address} не загрузить', self.dialog().text)
                        self.answer('ОК')
                    self.wait_text('Начало.')
                    self.wait_text('Конец.')
                    self.assertEqual('Загружено из сети.' in self.output(), spliced)
                    self.assertEqual(QuietHandler.asked.count('/' + address), 1 if answer == 'Да' else 0)

    def test_an_address_that_cannot_open_is_told_in_a_dialog_and_every_control_has_a_name(self):
        for query, message in (('missing.qst', '404'),
                               ('http://example.invalid/q.qst', 'только с сайта этой страницы')):
            self.open('?quest=' + query)
            dialog = self.driver.find_element(By.CSS_SELECTOR, '[role=dialog]')
            self.wait(lambda d: dialog.is_displayed())
            self.assertIn(f'Квест {query} не загрузить', dialog.text)
            self.assertIn(message, dialog.text)
            dialog.find_element(By.TAG_NAME, 'button').send_keys(Keys.ENTER)
            self.wait(lambda d: not dialog.is_displayed())
        unnamed = self.driver.execute_script(
            'return [...document.querySelectorAll("button, input, iframe, ul[id]")]'
            '.filter(e => !(e.getAttribute("aria-label") || e.title || e.textContent.trim()'
            ' || e.getAttribute("aria-labelledby"))).map(e => e.outerHTML)')
        self.assertEqual(unnamed, [])


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1] + sys.argv[2:])
