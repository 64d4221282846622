// The menu bar and the popup menus of the main window; every item carries the
// object name the tests and the settings look it up by.
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include "player/ui/audio.h"
#include "player/ui/game.h"
#include "player/ui/main_window.h"
#include "player/ui/menu_table.h"
#include "player/ui/panels.h"
#include "player/ui/picture_window.h"
#include "player/ui/units.h"
#include "player/ui/window_view.h"

namespace tavrin::ui {

void MainWindow::BuildMenus() {
    menus_ = BuildMenuBar(menuBar());
    auto item = [this](const char* name) {
        QAction* a = menus_.action(name);
        Q_ASSERT(a);
        return a;
    };

    file_ = menus_.menu("mFileF");
    new_game_ = item("mFileNewgame");
    connect(new_game_, &QAction::triggered, this, [this] { game_->NewGame(); });
    load_game_ = item("mFileLoadgame");
    connect(load_game_, &QAction::triggered, this, &MainWindow::LoadGameDialog);
    load_quest_ = item("mFileLoadquest");
    connect(load_quest_, &QAction::triggered, this, &MainWindow::LoadQuestDialog);
    history_ = menus_.menu("Histoti");
    history_empty_ = item("mFileP5");
    for (int i = 1; i <= RecentQuests::kSize; ++i) {
        auto* a = new QAction(history_);
        a->setObjectName(QString("mLast%1").arg(i));
        a->setVisible(false);
        history_->insertAction(history_empty_, a);
        connect(a, &QAction::triggered, this, [this, a] { OpenQuest(a->text()); });
        last_[static_cast<std::size_t>(i)] = a;
    }
    connect(item("mFileExit"), &QAction::triggered, this, &QWidget::close);

    vid_ = menus_.menu("vid");
    inv_ = item("inv");
    connect(inv_, &QAction::triggered, this, [this] {
        items_->setVisible(inv_->isChecked());
        LayOutPanes();
    });
    svet1_ = item("svet1");
    svet3_ = item("svet3");
    connect(svet1_, &QAction::triggered, this, [this] { ApplyScheme(true); });
    connect(svet3_, &QAction::triggered, this, [this] { ApplyScheme(false); });

    clk_ = item("clk");
    connect(clk_, &QAction::toggled, list1_, &ButtonList::SetOneClick);
    zvuk_ = item("Zvuk");
    connect(zvuk_, &QAction::triggered, this, [this](bool on) {
        if (!on) audio_->StopSound();
    });
    music_ = item("Music");
    connect(music_, &QAction::triggered, this, [this](bool on) {
        if (!on) audio_->StopMusic();
    });
    pic_ = item("pic");
    connect(pic_, &QAction::triggered, this, [this](bool on) {
        if (on) {
            game_->ApplyStyles();
        } else {
            view_->HidePictureWindow();
            form1_->SetMainPicture(std::nullopt);
            client_->setAutoFillBackground(false);
        }
    });
    mark_ = item("mark");
    clocwindow_ = item("clocwindow");
    connect(clocwindow_, &QAction::triggered, this, [this](bool on) {
        res1_->setCursor(on ? Qt::ArrowCursor : Qt::SizeVerCursor);
        res2_->setCursor(on ? Qt::ArrowCursor : Qt::SizeHorCursor);
    });
    connect(item("ss"), &QAction::triggered, this, [this] {
        if (!WriteSettingsFile(options_.places.settings_file, CurrentSettings(), recent_.SavedPaths()))
            dialogs_->Message(this, QString::fromUtf8("Не удалось записать файл настроек ") +
                                        FromPath(options_.places.settings_file),
                              16, QString::fromUtf8("Таврин"));
    });
    connect(item("delini"), &QAction::triggered, this,
            [this] { DeleteSettingsFile(options_.places.settings_file); });
    commands_ = new MenuCommands(menus_, *this,
                                 options_.program_folder.isEmpty()
                                     ? QCoreApplication::applicationDirPath()
                                     : options_.program_folder,
                                 this);

    inventar_ = new QMenu(QString::fromUtf8("Инвентарь"), this);
    inventar_->setObjectName("inventar");
    inventar_empty_ = inventar_->addAction(QString::fromUtf8("(пусто)"));
    inventar_empty_->setObjectName("mFileP7");
    inventar_empty_->setEnabled(false);
    connect(inventar_, &QMenu::triggered, this, [this](QAction* a) {
        if (a != inventar_empty_) RunAction(a);
    });
    // The game consults the check marks through the session's options.
    for (QAction* a : {zvuk_, music_, pic_, mark_, clocwindow_})
        connect(a, &QAction::toggled, this, &MainWindow::SyncOptions);
    SyncOptions();
    BuildRecentMenu();
}

void MainWindow::SyncOptions() {
    game_->SetOptions(zvuk_->isChecked(), music_->isChecked(), pic_->isChecked(), mark_->isChecked(),
                      clocwindow_->isChecked());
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
