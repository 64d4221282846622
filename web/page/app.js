// The page: renders the core's screen and hands the user's actions to its session.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const output = $('output'), input = $('input'), buttons = $('buttons');
  const inventory = $('inventory'), itemMenu = $('item-menu'), htmlPane = $('html-pane');
  const pictureWindow = $('picture-window'), pictureStage = $('picture-stage');
  const statusLine = $('status');

  let M = null, player = null;
  // What the output pane shows: the clears and recolourings it follows and where it ends.
  const pane = { clears: -1, recolours: -1, dropped: 0, end: 0 };
  let snap = null;
  let waitTimer = null, waitSerial = -1, askedSerial = -1;
  // Each opened quest has a folder of its own: its files in quest/, its saved games in saves/.
  let gameCount = 0, gameRoot = '';
  const blobUrls = new Map();
  let sound = null, music = null, midiTold = false;

  // ---- the core's files: everything lives in the module's memory file system
  function fileUrl(path) {
    if (blobUrls.has(path)) return blobUrls.get(path);
    let url = '';
    try {
      const bytes = M.FS.readFile(path);
      url = URL.createObjectURL(new Blob([bytes], { type: mimeOf(path) }));
    } catch (e) { url = ''; }
    blobUrls.set(path, url);
    return url;
  }
  function forgetFiles() {
    for (const url of blobUrls.values()) if (url) URL.revokeObjectURL(url);
    blobUrls.clear();
  }
  function mimeOf(path) {
    const ext = path.toLowerCase().split('.').pop();
    return { png: 'image/png', gif: 'image/gif', jpg: 'image/jpeg', jpeg: 'image/jpeg', bmp: 'image/bmp',
      wav: 'audio/wav', mp3: 'audio/mpeg', ogg: 'audio/ogg' }[ext] || 'application/octet-stream';
  }

  // ---- colours: the core's are 0xBBGGRR
  function css(colour) {
    if (colour === null || colour === undefined || colour < 0) return '';
    const r = colour & 255, g = (colour >> 8) & 255, b = (colour >> 16) & 255;
    return `rgb(${r}, ${g}, ${b})`;
  }

  // ---- rendering
  function renderOutput() {
    if (snap.clears !== pane.clears || snap.recolours !== pane.recolours || snap.dropped > pane.end ||
        snap.dropped !== pane.dropped) {
      output.textContent = '';
      pane.clears = snap.clears;
      pane.recolours = snap.recolours;
      pane.dropped = snap.dropped;
      pane.end = snap.dropped;
    }
    if (snap.visibleEnd <= pane.end) return;
    const runs = player.output(pane.end);
    const bottom = output.scrollHeight - output.scrollTop - output.clientHeight < 8;
    const first = output.childNodes.length === 0;
    const fragment = document.createDocumentFragment();
    let firstNew = null;
    for (const run of runs) {
      const span = document.createElement('span');
      span.textContent = run.text.replace(/\r\n/g, '\n');
      const colour = css(run.colour);
      if (colour) span.style.color = colour;
      fragment.appendChild(span);
      if (!firstNew) firstNew = span;
    }
    output.appendChild(fragment);
    pane.end = snap.visibleEnd;
    if (first) output.scrollTop = 0;
    else if (bottom && firstNew) output.scrollTop = Math.min(firstNew.offsetTop - output.offsetTop, output.scrollHeight);
  }

  function renderButtons() {
    const hadFocus = buttons.contains(document.activeElement);
    buttons.textContent = '';
    snap.buttons.forEach((caption, i) => {
      const li = document.createElement('li');
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = caption;
      b.addEventListener('click', () => act(() => player.chooseButton(i + 1)));
      li.appendChild(b);
      buttons.appendChild(li);
    });
    // In one-click mode no button is selected after a stop.
    const oneClick = document.querySelector('[data-switch=clk]').getAttribute('aria-checked') === 'true';
    if (!oneClick && (hadFocus || document.activeElement === document.body)) focusPlay();
  }

  function renderInventory() {
    closeItemMenu();
    inventory.textContent = '';
    $('inventory-panel').hidden = !snap.inventoryPanel;
    snap.inventory.forEach((row, i) => {
      const li = document.createElement('li');
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = row;
      b.setAttribute('aria-haspopup', 'menu');
      b.addEventListener('click', () => openItemMenu(i, b));
      b.addEventListener('contextmenu', (e) => { e.preventDefault(); openItemMenu(i, b); });
      li.appendChild(b);
      inventory.appendChild(li);
    });
  }

  function openItemMenu(row, anchor) {
    const actions = player.actions(row);
    const key = player.itemKey(row);
    itemMenu.textContent = '';
    for (const action of actions) {
      const li = document.createElement('li');
      li.setAttribute('role', 'none');
      const b = document.createElement('button');
      b.type = 'button';
      b.setAttribute('role', 'menuitem');
      b.textContent = action;
      b.addEventListener('click', () => {
        closeItemMenu();
        act(() => player.use(key, action));
      });
      li.appendChild(b);
      itemMenu.appendChild(li);
    }
    if (!actions.length) return;
    itemMenu.style.top = (anchor.offsetTop + anchor.offsetHeight) + 'px';
    itemMenu.hidden = false;
    itemMenu.dataset.row = row;
    itemMenu.querySelector('button').focus();
  }
  function closeItemMenu() {
    if (itemMenu.hidden) return;
    itemMenu.hidden = true;
    const row = inventory.querySelectorAll('button')[Number(itemMenu.dataset.row)];
    if (row && itemMenu.contains(document.activeElement)) row.focus();
  }

  function renderCaption() {
    $('caption').textContent = snap.caption;
    document.title = snap.caption;
  }

  function renderColours() {
    const root = document.documentElement.style;
    if (css(snap.fore)) root.setProperty('--fore', css(snap.fore)); else root.removeProperty('--fore');
    if (css(snap.back)) root.setProperty('--back', css(snap.back)); else root.removeProperty('--back');
  }

  function renderPictures() {
    const p = snap.pictures;
    const show = p.shown && p.main;
    pictureWindow.hidden = !show;
    $('picture-caption').textContent = p.frame || '';
    pictureStage.textContent = '';
    if (!show) return;
    const main = document.createElement('img');
    main.src = fileUrl(p.main);
    main.alt = p.frame || 'Картинка';
    main.addEventListener('mousedown', (e) => {
      e.preventDefault();
      act(() => player.clickPicture(1, e.offsetX, e.offsetY, mouseButton(e)));
    });
    pictureStage.appendChild(main);
    p.overlays.forEach((o, i) => {
      if (!o) return;
      const img = document.createElement('img');
      img.className = 'overlay';
      img.src = fileUrl(o.file);
      img.alt = '';
      img.style.left = o.left + 'px';
      img.style.top = o.top + 'px';
      img.addEventListener('mousedown', (e) => {
        e.preventDefault();
        e.stopPropagation();
        act(() => player.clickPicture(i + 2, 0, 0, mouseButton(e)));
      });
      pictureStage.appendChild(img);
    });
  }
  pictureStage.addEventListener('contextmenu', (e) => e.preventDefault());
  function mouseButton(e) { return e.button === 2 ? 2 : e.button === 1 ? 4 : 1; }

  function renderHtml() {
    htmlPane.hidden = !snap.htmlMode;
    output.hidden = snap.htmlMode;
    if (snap.htmlMode && htmlPane.dataset.pages !== String(snap.htmlPages)) {
      htmlPane.dataset.pages = String(snap.htmlPages);
      htmlPane.srcdoc = confinedPage(snap.htmlPage, player.questPath());
    }
  }

  // A quest's page reads only its quest's files, which it gets inline, and sends nothing
  // out: no scripts, no requests; an outside link opens in a new tab when the user follows it.
  const kPagePolicy = "default-src 'none'; img-src data:; media-src data:; font-src data:; style-src 'unsafe-inline' data:";
  const outside = /^(https?:)?\/\//i;
  function confinedPage(html, quest) {
    const doc = new DOMParser().parseFromString(html, 'text/html');
    for (const e of doc.querySelectorAll('base, meta[http-equiv], script, object, embed, iframe, frame, form')) e.remove();
    const folder = quest.substring(0, quest.lastIndexOf('/') + 1);
    for (const attr of ['src', 'background']) {
      for (const e of doc.querySelectorAll(`[${attr}]`)) {
        const name = e.getAttribute(attr);
        const data = /^[a-z][a-z0-9+.-]*:|^\/\//i.test(name) ? '' : questFileData(folder, name);
        if (data) e.setAttribute(attr, data); else e.removeAttribute(attr);
      }
    }
    for (const a of doc.querySelectorAll('a[href]')) {
      if (outside.test(a.getAttribute('href'))) {
        a.target = '_blank';
        a.rel = 'noopener noreferrer';
      } else {
        a.removeAttribute('href');
      }
    }
    const policy = doc.createElement('meta');
    policy.httpEquiv = 'Content-Security-Policy';
    policy.content = kPagePolicy;
    doc.head.prepend(policy);
    const charset = doc.createElement('meta');
    charset.setAttribute('charset', 'utf-8');
    doc.head.prepend(charset);
    return '<!doctype html>' + doc.documentElement.outerHTML;
  }
  // A file of the quest's folder as a data address; '' when it is none of the quest's.
  function questFileData(folder, name) {
    const path = safeName(folder + name.replace(/\\/g, '/'));
    if (!path || !('/' + path).startsWith(folder)) return '';
    try {
      const bytes = M.FS.readFile('/' + path);
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return `data:${mimeOf(path)};base64,${btoa(text)}`;
    } catch (err) {
      return '';
    }
  }

  function renderWindowSize() {
    // A quest's size asks become the story's width in the page (twips at 96 dpi).
    const story = $('window');
    story.style.maxWidth = snap.askedWidth > 0 ? Math.round(snap.askedWidth / 15) + 'px' : '';
  }

  // A long run goes on as soon as the browser has had its turn (input, a frame): a message
  // waits for no timer, whose least delay would idle between the run's slices.
  const turns = new MessageChannel();
  let sliceDue = null;
  turns.port1.onmessage = () => {
    const go = sliceDue;
    sliceDue = null;
    if (go) go();
  };
  function afterTurn(go) {
    sliceDue = go;
    turns.port2.postMessage(0);
  }

  function renderAwaited() {
    const a = snap.awaited;
    const showInput = a.inputLine;
    if (input.hidden === showInput) {
      input.hidden = !showInput;
      if (showInput) input.focus();
    }
    if (a.run === 'pause' || a.run === 'slice') {
      if (waitSerial !== a.serial) {
        clearTimeout(waitTimer);
        sliceDue = null;
        waitSerial = a.serial;
        const go = () => act(() => player.continue());
        if (a.run === 'pause') waitTimer = setTimeout(go, a.ms);
        else afterTurn(go);
      }
    }
    // A question no longer awaited (another quest opened meanwhile) is not answered.
    dropStaleQuestions(a);
    if ((a.run === 'question' || a.run === 'download') && askedSerial !== a.serial) {
      askedSerial = a.serial;
      if (a.run === 'download') fetchInclude(a.serial, a.question.address);
      else ask(a.serial, a.question);
    }
    const status = a.run === 'key' ? 'Нажмите любую клавишу' : a.run === 'pause' ? 'Пауза'
      : a.run === 'download' ? `Загрузка ${a.question.address}` : '';
    // An unchanged status is left alone: a long run's slices cost the live region nothing.
    if (statusLine.textContent !== status) statusLine.textContent = status;
  }

  // ---- the game's questions: the page's own dialogs, answered through the session
  // The input dialog's buttons read as Qt's Russian translation has them, OK in Latin letters.
  const kInputButtons = ['OK', 'Отмена'];
  const awaitedStill = (serial) => snap && snap.awaited.serial === serial &&
    (snap.awaited.run === 'question' || snap.awaited.run === 'download');
  function ask(serial, q) {
    const title = q.title || snap.caption;
    const answer = (verb) => { if (awaitedStill(serial)) act(verb); };
    switch (q.kind) {
      case 'msgbox':
      case 'network': {
        const labels = q.buttons.map((b) => b.caption);
        showDialog(title, q.text, labels, (i) => {
          const pressed = i >= 0 ? q.buttons[i].pressed : q.closed;
          if (q.kind === 'network') answer(() => player.answerNetwork(pressed));
          else answer(() => player.answerMessage(pressed));
        }, { serial, focus: q.defaultButton });
        break;
      }
      case 'input_box':
        showDialog(title, q.text, kInputButtons, (i, text) => answer(() => player.answerText(i === 0 ? text : '')),
          { serial, field: '' });
        break;
      case 'savefile':
        showDialog('Сохранить игру', 'Имя сохранённой игры:', ['Сохранить', 'Отмена'], (i, text) => {
          const name = i === 0 ? text.trim().replace(/[\/\\]/g, '_') : '';
          answer(() => {
            const file = player.answerSaveFile(name ? savePath(name) : '');
            if (file) savedGames.add(file);
          });
        }, { serial, field: savedGames.quest().replace(/\.[^.]*$/, '') });
        break;
    }
  }

  // A network include the user let fetch: the page asks its address for it; a refused
  // request (another site, or http from an https page) counts as a failed transfer.
  async function fetchInclude(serial, address) {
    let bytes = new Uint8Array(0), why = '';
    try {
      const answer = await fetch(address, { credentials: 'omit', cache: 'no-store' });
      if (!answer.ok) throw new Error(`сервер ответил ${answer.status}`);
      const body = new Uint8Array(await answer.arrayBuffer());
      if (body.length > M.Player.includeSizeLimit()) throw new Error('файл слишком велик');
      bytes = body;
    } catch (err) {
      why = err instanceof TypeError ? 'сайт не дал его этой странице или сеть недоступна' : err.message;
    }
    if (why) tell('Ошибка', `Файл ${address} не загрузить: ${why}.`);
    if (awaitedStill(serial)) act(() => player.downloaded(bytes));
  }

  function renderMenus() {
    document.querySelector('[data-command=new]').disabled = !snap.gameMenus;
    document.querySelector('[data-command=load]').disabled = !snap.gameMenus;
  }

  // A game put back (undo, resume) may hold less than the page shows: every part is drawn
  // afresh, the output from its start.
  function redrawAll() {
    snap = null;
    pane.clears = -1;
    delete htmlPane.dataset.pages;
    return true;
  }

  // After every verb: what the port heard, then the screen's changed parts.
  function refresh() {
    const events = player.takeEvents();
    // The first render draws every part.
    const changes = player.takeChanges() | (snap ? 0 : 2047);
    snap = player.snapshot();
    // Files of the old game go before the new game's are shown.
    if (events.some((e) => e.type === 'reset')) forgetFiles();
    if (changes & 1) renderOutput();
    if (changes & 2) renderButtons();
    if (changes & (4 | 8)) renderInventory();
    if (changes & 16) renderHtml();
    if (changes & 32) renderCaption();
    if (changes & 64) renderPictures();
    if (changes & 128) { renderColours(); renderOutput(); }
    if (changes & 256) renderWindowSize();
    if (changes & 1024) renderMenus();
    renderAwaited();
    // Whether a step can be taken back changes with every verb.
    document.querySelector('[data-command=undo]').disabled = !player.canUndo();
    for (const e of events) handleEvent(e);
  }

  // A run that takes slices is timed from its verb to its stop, as the user waits for it.
  let runStarted = -1;
  function act(verb) {
    if (!player) return;
    const started = performance.now();
    try {
      verb();
    } catch (err) {
      // The core refused or broke; the page stays usable and says so.
      tell('Ошибка', `Действие не выполнено: ${err && err.message ? err.message : err}`);
    }
    refresh();
    const slicing = snap.awaited.run === 'slice';
    if (!slicing && snap.awaited.run !== 'pause') autosaves.keep();
    if (slicing && runStarted < 0) runStarted = started;
    if (!slicing && runStarted >= 0) {
      performance.measure('tavrin-run', { start: runStarted });
      runStarted = -1;
    }
  }

  // ---- what the port heard
  function handleEvent(e) {
    switch (e.type) {
      case 'error': tell(snap.caption, e.text); break;
      case 'sound': playSound(e.file); break;
      case 'stopSound': if (sound) { sound.pause(); sound = null; } break;
      case 'music': playMusic(e.file); break;
      case 'stopMusic': if (music) { music.pause(); music = null; } break;
    }
  }
  function playSound(file) {
    const url = fileUrl(file);
    if (!url) return;
    if (sound) sound.pause();
    sound = new Audio(url);
    sound.play().catch(() => {});
  }
  function playMusic(file) {
    if (/\.midi?$/i.test(file)) {
      if (!midiTold) tell('Музыка', 'Музыка MIDI в странице не играет.');
      midiTold = true;
      return;
    }
    const url = fileUrl(file);
    if (!url) return;
    if (music) music.pause();
    music = new Audio(url);
    music.addEventListener('ended', () => act(() => player.musicEnded()));
    music.play().catch(() => {});
  }

  // A store of records in the browser (IndexedDB), each under its `key`; work(store) makes
  // one request, whose result the promise gives once the transaction is done.
  function browserStore(database, name) {
    let db = null;
    const open = () => db || (db = new Promise((resolve, reject) => {
      const request = indexedDB.open(database, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(name, { keyPath: 'key' });
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    }));
    return async (mode, work) => {
      const opened = await open();
      return new Promise((resolve, reject) => {
        const t = opened.transaction(name, mode);
        const result = work(t.objectStore(name));
        t.oncomplete = () => resolve(result.result);
        t.onerror = () => reject(t.error);
      });
    };
  }

  // Saved games live in the browser, per quest file name.
  const savedGames = {
    store: browserStore('tavrin', 'saves'),
    quest() { return player.questPath().split('/').pop(); },
    async add(file) {
      const name = file.split('/').pop();
      const bytes = M.FS.readFile(file);
      const quest = this.quest();
      try {
        await this.store('readwrite', (s) => s.put({ key: `${quest}/${name}`, quest, name, bytes, when: Date.now() }));
        statusLine.textContent = `Игра сохранена: ${name}`;
      } catch (err) {
        tell('Ошибка', `Игру не сохранить в браузере: ${err.message}`);
      }
    },
    async list() {
      const all = await this.store('readonly', (s) => s.getAll());
      const quest = this.quest();
      return all.filter((g) => g.quest === quest).sort((a, b) => b.when - a.when);
    },
  };
  // Each quest's game as it last stopped for the user, kept under the quest's file name; the
  // core tells whether it was played on the same quest's bytes.
  const autosaves = {
    store: browserStore('tavrin-autosave', 'games'),
    // Off while a quest opens, until its kept game has been read.
    on: false,
    async get(quest) {
      try { return await this.store('readonly', (s) => s.get(quest)); } catch (err) { return undefined; }
    },
    keep() {
      if (!this.on || !player.questPath()) return;
      const bytes = player.autosave();
      if (!bytes) return;
      const key = savedGames.quest();
      this.store('readwrite', (s) => s.put({ key, bytes, root: gameRoot })).catch(() => { /* storage full or refused */ });
    },
    drop() {
      const key = savedGames.quest();
      this.store('readwrite', (s) => s.delete(key)).catch(() => {});
    },
  };

  function loadSavedBytes(name, bytes) {
    const path = savePath(name);
    M.FS.writeFile(path, bytes);
    act(() => player.loadGame(path));
  }
  // A saved game's file in the open quest's own folder for saves.
  function savePath(name) {
    M.FS.mkdirTree(`${gameRoot}/saves`);
    return `${gameRoot}/saves/${name.replace(/[\/\\]/g, '_')}`;
  }
  function download(name, bytes) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    a.download = name;
    a.click();
    setTimeout(() => URL.revokeObjectURL(a.href), 1000);
  }

  // ---- the page's own modal dialog
  const dialogQueue = [];
  let dialogReturn = null;
  const dialogField = $('dialog-field');
  // options: serial (the question it answers), field (a text to edit), focus (the default button).
  // A message of the page's own, with the OK of the game's message boxes.
  function tell(title, text) {
    showDialog(title, text, [...M.Player.messageCaptions(0)]);
  }
  function showDialog(title, text, labels, onAnswer, options = {}) {
    dialogQueue.push({ title, text, labels, onAnswer, ...options });
    if (dialogQueue.length === 1) openDialog();
  }
  function dropStaleQuestions(a) {
    const stale = (d) => d.serial !== undefined && !(a.serial === d.serial && a.run === 'question');
    if (!dialogQueue.some(stale)) return;
    const open = dialogQueue[0];
    for (let i = dialogQueue.length - 1; i >= 0; --i) if (stale(dialogQueue[i])) dialogQueue.splice(i, 1);
    if (open && stale(open)) {
      $('dialog-layer').hidden = true;
      if (dialogQueue.length) openDialog(); else focusPlay();
    }
  }
  function openDialog() {
    const d = dialogQueue[0];
    if (!d) return;
    if (!$('dialog-layer').contains(document.activeElement)) dialogReturn = document.activeElement;
    $('dialog-title').textContent = d.title;
    $('dialog-text').textContent = d.text;
    const row = $('dialog-buttons');
    row.textContent = '';
    d.labels.forEach((label, i) => {
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = label;
      b.addEventListener('click', () => closeDialog(i));
      row.appendChild(b);
    });
    dialogField.hidden = d.field === undefined;
    dialogField.value = d.field || '';
    $('dialog-layer').hidden = false;
    if (!dialogField.hidden) dialogField.focus();
    else (row.querySelectorAll('button')[d.focus || 0] || row.querySelector('button')).focus();
  }
  function closeDialog(answer) {
    const d = dialogQueue.shift();
    $('dialog-layer').hidden = true;
    if (d && d.onAnswer) d.onAnswer(answer, dialogField.value);
    // The answer's run may have asked the next question already.
    if (!$('dialog-layer').hidden) return;
    if (dialogQueue.length) { openDialog(); return; }
    // Focus goes back where it was, or to the play when that is gone.
    if (dialogReturn && dialogReturn !== document.body && document.contains(dialogReturn)) dialogReturn.focus();
    else focusPlay();
  }
  $('dialog-layer').addEventListener('keydown', (e) => {
    if (e.key === 'Escape') { e.preventDefault(); closeDialog(-1); }
    // Enter in the text takes the first button.
    if (e.key === 'Enter' && e.target === dialogField) { e.preventDefault(); closeDialog(0); }
    if (e.key === 'Tab') {
      // Focus stays inside the dialog.
      const all = [...(dialogField.hidden ? [] : [dialogField]), ...$('dialog-buttons').querySelectorAll('button')];
      const at = all.indexOf(document.activeElement);
      e.preventDefault();
      all[(at + (e.shiftKey ? all.length - 1 : 1)) % all.length].focus();
    }
    e.stopPropagation();
  });
  const dialogOpen = () => !$('dialog-layer').hidden;

  function focusPlay() {
    if (!input.hidden) { input.focus(); return; }
    const first = buttons.querySelector('button');
    if (first) first.focus();
  }

  // ---- keys: anykey takes the window's virtual-key codes
  function virtualKey(e) {
    const c = e.code;
    let m;
    if ((m = /^Key([A-Z])$/.exec(c))) return m[1].charCodeAt(0);
    if ((m = /^Digit(\d)$/.exec(c))) return 48 + Number(m[1]);
    if ((m = /^Numpad(\d)$/.exec(c))) return 96 + Number(m[1]);
    if ((m = /^F(\d+)$/.exec(c))) return 111 + Number(m[1]);
    const table = {
      Backspace: 8, Tab: 9, Enter: 13, NumpadEnter: 13, ShiftLeft: 16, ShiftRight: 16, ControlLeft: 17,
      ControlRight: 17, AltLeft: 18, AltRight: 18, Pause: 19, CapsLock: 20, Escape: 27, Space: 32,
      PageUp: 33, PageDown: 34, End: 35, Home: 36, ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39,
      ArrowDown: 40, PrintScreen: 44, Insert: 45, Delete: 46, MetaLeft: 91, MetaRight: 92,
      ContextMenu: 93, NumpadMultiply: 106, NumpadAdd: 107, NumpadSubtract: 109, NumpadDecimal: 110,
      NumpadDivide: 111, NumLock: 144, ScrollLock: 145, Semicolon: 186, Equal: 187, Comma: 188,
      Minus: 189, Period: 190, Slash: 191, Backquote: 192, BracketLeft: 219, Backslash: 220,
      BracketRight: 221, Quote: 222, IntlBackslash: 226,
    };
    return table[c] || e.keyCode || 0;
  }
  document.addEventListener('keydown', (e) => {
    if (!player || !snap || dialogOpen()) return;
    if (snap.awaited.run === 'key' && !e.repeat) {
      const code = virtualKey(e);
      if (code) {
        e.preventDefault();
        act(() => player.pressKey(code));
      }
      return;
    }
    if (e.key === 'Escape') { closeItemMenu(); closeMenus(); }
    if (e.key === 'F6') { e.preventDefault(); toggleInventory(); return; }
    // Ctrl+Z takes a step back, unless it undoes typing in the input line.
    if ((e.ctrlKey || e.metaKey) && !e.altKey && e.code === 'KeyZ' && !(e.target === input && input.value)) {
      e.preventDefault();
      undo();
      return;
    }
    // 1 to 9 choose a button, as in the window, unless a line is being typed.
    if (/^[1-9]$/.test(e.key) && e.target !== input && !e.ctrlKey && !e.altKey && !e.metaKey) {
      const n = Number(e.key);
      if (n <= snap.buttons.length) {
        e.preventDefault();
        act(() => player.chooseButton(n));
        return;
      }
    }
    // Up and down move through a list of buttons.
    const list = e.target.closest && e.target.closest('#buttons, #inventory, [role=menu]');
    if (list && (e.key === 'ArrowDown' || e.key === 'ArrowUp')) {
      const all = [...list.querySelectorAll('button:not([disabled])')];
      const at = all.indexOf(e.target);
      const next = all[(at + (e.key === 'ArrowDown' ? 1 : all.length - 1)) % all.length];
      if (next) { e.preventDefault(); next.focus(); }
    }
  });
  input.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter' || snap.awaited.run === 'key') return;
    e.preventDefault();
    const line = input.value;
    input.value = '';
    act(() => player.typeInput(line));
  });

  // ---- menus
  function closeMenus() {
    for (const m of document.querySelectorAll('.menu [role=menu]')) m.hidden = true;
    for (const b of document.querySelectorAll('.menu > button')) b.setAttribute('aria-expanded', 'false');
  }
  for (const top of document.querySelectorAll('.menu > button')) {
    top.addEventListener('click', () => {
      const menu = top.nextElementSibling;
      const open = menu.hidden;
      closeMenus();
      menu.hidden = !open;
      top.setAttribute('aria-expanded', String(open));
      if (open) menu.querySelector('button:not([disabled])').focus();
    });
  }
  document.addEventListener('click', (e) => {
    if (!e.target.closest('.menu')) closeMenus();
    if (!e.target.closest('#inventory-panel')) closeItemMenu();
  });
  document.querySelector('[data-command=open]').addEventListener('click', () => { closeMenus(); $('quest-file').click(); });
  document.querySelector('[data-command=new]').addEventListener('click', () => {
    closeMenus();
    autosaves.drop();
    act(() => player.newGame());
  });
  document.querySelector('[data-command=load]').addEventListener('click', () => { closeMenus(); chooseSavedGame(); });
  function undo() { if (player.canUndo()) act(() => player.undo() && redrawAll()); }
  document.querySelector('[data-command=undo]').addEventListener('click', () => { closeMenus(); undo(); focusPlay(); });
  // The menus' switches are the preferences' own, kept in the browser between visits.
  function renderSwitches() {
    const on = player.switches();
    for (const item of document.querySelectorAll('[data-switch]')) {
      item.setAttribute('aria-checked', String(on[item.dataset.switch]));
    }
    for (const item of document.querySelectorAll('[data-scheme]')) {
      item.setAttribute('aria-checked', String(String(on.svet3) === item.dataset.scheme));
    }
    try { localStorage.setItem('tavrin-switches', JSON.stringify(on)); } catch (err) { /* private mode */ }
  }
  function setSwitch(name, on) {
    act(() => player.setSwitch(name, on));
    renderSwitches();
  }
  for (const item of document.querySelectorAll('[data-switch]')) {
    item.addEventListener('click', () => setSwitch(item.dataset.switch, item.getAttribute('aria-checked') !== 'true'));
  }
  for (const item of document.querySelectorAll('[data-scheme]')) {
    item.addEventListener('click', () => { closeMenus(); setSwitch('svet3', item.dataset.scheme === 'true'); });
  }
  const inventoryItem = document.querySelector('[data-command=inventory]');
  function toggleInventory() {
    const shown = inventoryItem.getAttribute('aria-checked') !== 'true';
    inventoryItem.setAttribute('aria-checked', String(shown));
    document.body.classList.toggle('no-inventory', !shown);
  }
  inventoryItem.addEventListener('click', toggleInventory);
  let fontScale = 1;
  for (const item of document.querySelectorAll('[data-font]')) {
    item.addEventListener('click', () => {
      fontScale = Math.min(3, Math.max(0.6, fontScale + 0.15 * Number(item.dataset.font)));
      document.documentElement.style.setProperty('--scale', String(fontScale));
    });
  }
  function restoreSwitches() {
    let saved = {};
    try { saved = JSON.parse(localStorage.getItem('tavrin-switches') || '{}'); } catch (err) { saved = {}; }
    for (const [name, on] of Object.entries(saved)) if (typeof on === 'boolean') player.setSwitch(name, on);
    renderSwitches();
  }

  async function chooseSavedGame() {
    let games = [];
    try { games = await savedGames.list(); } catch (err) { games = []; }
    const names = games.map((g) => g.name);
    showDialog('Загрузить игру', games.length ? 'Какую игру загрузить?' : 'Сохранённых игр этого квеста нет.',
      [...names, 'С диска...', 'Скачать последнюю', 'Отмена'], (i) => {
        if (i >= 0 && i < games.length) loadSavedBytes(games[i].name, games[i].bytes);
        else if (i === games.length) $('saved-file').click();
        else if (i === games.length + 1 && games.length) download(games[0].name, games[0].bytes);
      });
  }
  $('saved-file').addEventListener('change', async (e) => {
    const file = e.target.files[0];
    e.target.value = '';
    if (file) loadSavedBytes(file.name, new Uint8Array(await file.arrayBuffer()));
  });

  // ---- opening quests: the quest with the files it names, in a folder of their own
  const questExt = /\.(qst|qs3|qs1)$/i;
  const kMaxQuestBytes = 64 << 20;
  function safeName(name) {
    const parts = name.split(/[\/\\]/).filter((p) => p && p !== '.');
    if (parts.some((p) => p === '..')) return null;
    return parts.join('/');
  }
  async function openFiles(files) {
    const depth = (f) => f.name.split('/').length;
    const quest = files.filter((f) => questExt.test(f.name)).sort((a, b) => depth(a) - depth(b))[0];
    if (!quest) {
      tell('Ошибка', 'Среди выбранных файлов нет квеста (.qst, .qs3, .qs1).');
      return;
    }
    // The game this quest last stopped at, read before the fresh game's first stop replaces it.
    autosaves.on = false;
    const kept = await autosaves.get(quest.name.split('/').pop());
    // The open game's files go aside while another quest opens, so that no name of the new
    // quest reaches them; they come back when it does not open.
    const aside = gameRoot ? takeTree(gameRoot, []) : [];
    // A kept game names its files by its quest's folder: the quest opens there again when it
    // can, so that the pictures the game shows are found.
    const free = (path) => { try { M.FS.lstat(path); return false; } catch (err) { return true; } };
    let root = kept && /^\/games\/\d+$/.test(kept.root) && free(kept.root) ? kept.root : '';
    while (!root || !free(root)) root = `/games/${++gameCount}`;
    const folder = `${root}/quest`;
    let opened = false;
    try {
      M.FS.mkdirTree(folder);
      for (const f of files) {
        const name = safeName(f.name);
        if (!name) continue;
        const path = `${folder}/${name}`;
        M.FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
        M.FS.writeFile(path, f.bytes);
      }
      forgetFiles();
      act(() => player.openQuest(`${folder}/${safeName(quest.name)}`));
      opened = player.questPath().startsWith(folder + '/');
    } catch (err) {
      // Files too large for the page's memory, say: the game that was open goes on.
      tell('Ошибка', `Квест ${quest.name} не открыть: ${err && err.message ? err.message : err}.`);
    }
    if (opened) {
      gameRoot = root;
      autosaves.on = true;
      let resumed = false;
      if (kept) act(() => { resumed = player.resume(kept.bytes) && redrawAll(); });
      if (resumed) statusLine.textContent = 'Игра продолжена с места, где вы остановились. «Новая игра» начнёт её заново.';
    } else {
      autosaves.on = Boolean(gameRoot);
      takeTree(root);
      for (const f of aside) {
        M.FS.mkdirTree(f.path.substring(0, f.path.lastIndexOf('/')));
        M.FS.writeFile(f.path, f.bytes);
      }
    }
    focusPlay();
  }
  // Removes a folder's files, keeping their bytes in `keep` when given.
  function takeTree(path, keep) {
    let stat = null;
    try { stat = M.FS.lstat(path); } catch (err) { return keep; }
    if (M.FS.isDir(stat.mode)) {
      for (const name of M.FS.readdir(path)) if (name !== '.' && name !== '..') takeTree(`${path}/${name}`, keep);
      M.FS.rmdir(path);
    } else {
      if (keep) keep.push({ path, bytes: M.FS.readFile(path) });
      M.FS.unlink(path);
    }
    return keep;
  }
  $('quest-file').addEventListener('change', (e) => {
    const chosen = [...e.target.files];
    e.target.value = '';
    if (!player) return;
    readChosen(chosen);
  });
  async function readChosen(chosen) {
    const files = [];
    for (const f of chosen) {
      const limit = isZip(f.name) ? TavrinZip.kMaxBytes : kMaxQuestBytes;
      if (f.size > limit) {
        tell('Ошибка', `Файл ${f.name} слишком велик, такой не открыть.`);
        return;
      }
      files.push({ name: f.name, bytes: new Uint8Array(await f.arrayBuffer()) });
    }
    openUnpacked(files);
  }
  const isZip = (name) => /\.zip$/i.test(name);
  // A zip among the files opens with everything it holds.
  async function openUnpacked(files) {
    const zip = files.find((f) => isZip(f.name));
    if (!zip) { openFiles(files); return; }
    try {
      openFiles(await TavrinZip.read(zip.bytes));
    } catch (err) {
      const why = err instanceof TavrinZip.ZipError ? err.message : 'архив не прочитать';
      tell('Ошибка', `Архив ${zip.name} не открыть: ${why}.`);
    }
  }
  // Files dropped on the page open as if chosen.
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    if (!player) return;
    readChosen([...e.dataTransfer.files]);
  });
  // Only a quest placed beside the page opens from its address.
  async function openFromUrl(url) {
    try {
      const address = new URL(url, location.href);
      if (address.origin !== location.origin) throw new Error('квест открывается только с сайта этой страницы');
      const answer = await fetch(address, { credentials: 'omit' });
      if (!answer.ok) throw new Error(String(answer.status));
      const bytes = new Uint8Array(await answer.arrayBuffer());
      const name = decodeURIComponent(new URL(url, location.href).pathname.split('/').pop());
      if (bytes.length > (isZip(name) ? TavrinZip.kMaxBytes : kMaxQuestBytes)) throw new Error('файл слишком велик');
      openUnpacked([{ name, bytes }]);
    } catch (err) {
      tell('Ошибка', `Квест ${url} не загрузить: ${err.message}`);
    }
  }

  // ---- start
  TavrinModule().then((module) => {
    M = module;
    player = new M.Player();
    restoreSwitches();
    refresh();
    const quest = new URLSearchParams(location.search).get('quest');
    if (quest) openFromUrl(quest);
    else statusLine.textContent = 'Откройте квест: Файл → Открыть квест';
    document.body.dataset.ready = 'true';
  });
})();
