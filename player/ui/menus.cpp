// The menu bar and the popup menus of the main window; every item carries the
// object name the tests and the settings look it up by.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include "player/ui/audio.h"
#include "player/ui/game.h"
#include "player/ui/main_window.h"
#include "player/ui/panels.h"
#include "player/ui/picture_window.h"
#include "player/ui/units.h"
#include "player/ui/window_view.h"

namespace tavrin::ui {

void MainWindow::BuildMenus() {
    auto action = [this](QMenu* menu, const char* name, const char* caption,
                         QKeySequence key = {}) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(name);
        if (!key.isEmpty()) a->setShortcut(key);
        return a;
    };
    auto check = [&](QMenu* menu, const char* name, const char* caption, bool on) {
        QAction* a = action(menu, name, caption);
        a->setCheckable(true);
        a->setChecked(on);
        return a;
    };

    file_ = menuBar()->addMenu(QString::fromUtf8("&Файл"));
    file_->setObjectName("mFileF");
    new_game_ = action(file_, "mFileNewgame", "Новая игра", QKeySequence("Ctrl+N"));
    new_game_->setEnabled(false);
    connect(new_game_, &QAction::triggered, this, [this] { game_->NewGame(); });
    load_game_ = action(file_, "mFileLoadgame", "Загрузить игру", QKeySequence("Ctrl+L"));
    load_game_->setEnabled(false);
    connect(load_game_, &QAction::triggered, this, &MainWindow::LoadGameDialog);
    file_->addSeparator();
    load_quest_ = action(file_, "mFileLoadquest", "Загрузить квест", QKeySequence("Ctrl+Q"));
    connect(load_quest_, &QAction::triggered, this, &MainWindow::LoadQuestDialog);
    history_ = file_->addMenu(QString::fromUtf8("История"));
    history_->setObjectName("Histoti");
    for (int i = 1; i <= RecentQuests::kSize; ++i) {
        QAction* a = history_->addAction(QString());
        a->setObjectName(QString("mLast%1").arg(i));
        a->setVisible(false);
        connect(a, &QAction::triggered, this, [this, a] { OpenQuest(a->text()); });
        last_[static_cast<std::size_t>(i)] = a;
    }
    history_empty_ = action(history_, "mFileP5", "(пусто)");
    history_empty_->setEnabled(false);
    file_->addSeparator();
    QAction* exit = action(file_, "mFileExit", "Выход", QKeySequence("Ctrl+X"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    vid_ = menuBar()->addMenu(QString::fromUtf8("Вид"));
    vid_->setObjectName("vid");
    inv_ = check(vid_, "inv", "Инвентарь", false);
    inv_->setShortcut(QKeySequence(Qt::Key_F6));
    connect(inv_, &QAction::triggered, this, [this] {
        items_->setVisible(inv_->isChecked());
        LayOutPanes();
    });
    vid_->addSeparator();
    QMenu* svet = vid_->addMenu(QString::fromUtf8("Цвет"));
    svet->setObjectName("svet");
    svet1_ = check(svet, "svet1", "Таврин", true);
    svet3_ = check(svet, "svet3", "Дос", false);
    connect(svet1_, &QAction::triggered, this, [this] { ApplyScheme(true); });
    connect(svet3_, &QAction::triggered, this, [this] { ApplyScheme(false); });

    QMenu* options = menuBar()->addMenu(QString::fromUtf8("Опции"));
    options->setObjectName("Parametr");
    clk_ = check(options, "clk", "Один клик", false);
    connect(clk_, &QAction::toggled, list1_, &ButtonList::SetOneClick);
    options->addSeparator();
    QMenu* media = options->addMenu(QString::fromUtf8("Мультимедиа"));
    media->setObjectName("media");
    zvuk_ = check(media, "Zvuk", "Звук", true);
    connect(zvuk_, &QAction::triggered, this, [this](bool on) {
        if (!on) audio_->StopSound();
    });
    music_ = check(media, "Music", "Музыка", true);
    connect(music_, &QAction::triggered, this, [this](bool on) {
        if (!on) audio_->StopMusic();
    });
    pic_ = check(media, "pic", "Рисунки", true);
    connect(pic_, &QAction::triggered, this, [this](bool on) {
        if (on) {
            game_->ApplyStyles();
        } else {
            view_->HidePictureWindow();
            form1_->SetMainPicture(std::nullopt);
            client_->setAutoFillBackground(false);
        }
    });
    QMenu* other = options->addMenu(QString::fromUtf8("Разное"));
    other->setObjectName("other");
    mark_ = check(other, "mark", "Именной подсчет заходов на метку", false);
    clocwindow_ = check(other, "clocwindow", "Закрепить окна", false);
    connect(clocwindow_, &QAction::triggered, this, [this](bool on) {
        res1_->setCursor(on ? Qt::ArrowCursor : Qt::SizeVerCursor);
        res2_->setCursor(on ? Qt::ArrowCursor : Qt::SizeHorCursor);
    });
    options->addSeparator();
    QAction* ss = action(options, "ss", "Сохранить настройки");
    connect(ss, &QAction::triggered, this, [this] {
        if (!WriteSettingsFile(options_.places.settings_file, CurrentSettings(), recent_.SavedPaths()))
            dialogs_->Message(this, QString::fromUtf8("Не удалось записать файл настроек ") +
                                        FromPath(options_.places.settings_file),
                              16, QString::fromUtf8("Таврин"));
    });
    QAction* delini = action(options, "delini", "Удалить .ini файл");
    connect(delini, &QAction::triggered, this,
            [this] { DeleteSettingsFile(options_.places.settings_file); });

    inventar_ = new QMenu(QString::fromUtf8("Инвентарь"), this);
    inventar_->setObjectName("inventar");
    inventar_empty_ = action(inventar_, "mFileP7", "(пусто)");
    inventar_empty_->setEnabled(false);
    connect(inventar_, &QMenu::triggered, this, [this](QAction* a) {
        if (a != inventar_empty_) RunAction(a);
    });
    BuildRecentMenu();
}

void MainWindow::BuildRecentMenu() {
    for (int i = 0; i < RecentQuests::kSize; ++i) {
        QAction* a = last_[static_cast<std::size_t>(i + 1)];
        a->setText(QString::fromStdString(recent_.Entry(i)));
        a->setVisible(recent_.Visible(i));
    }
    history_empty_->setVisible(recent_.PlaceholderVisible());
}

}  // namespace tavrin::ui
