// The announcer: a notification in a status bar that shows afresh with each text. (A list's
// current row on focus is judged by the screen reader itself, in the speech tests.)
#include "common/ui/accessibility.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <memory>
#include <vector>

namespace common::ui {
namespace {

// The texts a reader is told: the notification's name each time it shows.
class Notices : public QObject {
  public:
    explicit Notices(QWidget* note) : note_(note) { note->installEventFilter(this); }
    std::vector<QString> told;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ShowToParent) told.push_back(note_->accessibleName());
        return false;
    }

  private:
    QWidget* note_;
};

class AnnouncerTest : public ::testing::Test {
  protected:
    Announcer* Make(Announcer::Inactive inactive) {
        auto* a = new Announcer(window_.get(), inactive);
        notices_.push_back(std::make_unique<Notices>(a->findChild<QWidget*>("announcement")));
        return a;
    }
    void Activate() {
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }

    std::unique_ptr<QWidget> window_ = std::make_unique<QWidget>();
    std::vector<std::unique_ptr<Notices>> notices_;
};

TEST_F(AnnouncerTest, ItIsANotificationInAStatusBarThatTakesNoFocusNorSpace) {
    Announcer* announcer = Make(Announcer::Inactive::kHold);
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(announcer);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::StatusBar);
    ASSERT_EQ(bar->childCount(), 1);
    EXPECT_EQ(bar->child(0)->role(), QAccessible::Notification);
    EXPECT_EQ(announcer->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(announcer->size().isEmpty());
}

TEST_F(AnnouncerTest, TextsAreToldAtOnceWhileTheWindowIsActive) {
    Announcer* announcer = Make(Announcer::Inactive::kDrop);
    Activate();
    announcer->Announce("  Маяк горит.\n");
    announcer->Announce(" \n ");         // nothing to say
    announcer->Announce("Маяк горит.");  // the same text again is news again
    EXPECT_EQ(notices_[0]->told, (std::vector<QString>{"Маяк горит.", "Маяк горит."}));
    EXPECT_EQ(announcer->text(), "Маяк горит.");
    EXPECT_EQ(announcer->accessibleName(), "Маяк горит.");  // the status bar says it again
}

TEST_F(AnnouncerTest, TextsBeforeTheWindowWasActiveAreHeldTogetherOrDropped) {
    Announcer* held = Make(Announcer::Inactive::kHold);
    Announcer* dropped = Make(Announcer::Inactive::kDrop);
    for (Announcer* a : {held, dropped}) {
        a->Announce("Первый.");
        a->Announce("Второй.");
    }
    EXPECT_TRUE(notices_[0]->told.empty());
    EXPECT_EQ(held->text(), "Первый.\nВторой.");
    Activate();
    EXPECT_EQ(notices_[0]->told, std::vector<QString>{"Первый.\nВторой."});
    EXPECT_TRUE(notices_[1]->told.empty());
    EXPECT_EQ(dropped->text(), "");
    // Once the window was active, texts are told at once, also while another window is.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    dropped->Announce("Третий.");
    EXPECT_EQ(notices_[1]->told, std::vector<QString>{"Третий."});
}

// A quest may open a message box before its window was ever active; the text printed before
// the box must not wait for the window that may never be activated.
TEST_F(AnnouncerTest, ADialogOfTheWindowReleasesTheHeldTexts) {
    Announcer* held = Make(Announcer::Inactive::kHold);
    held->Announce("Перед вопросом.");
    QWidget other;  // not the window's: holds on
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_TRUE(notices_[0]->told.empty());
    QWidget box(window_.get(), Qt::Dialog);
    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    EXPECT_EQ(notices_[0]->told, std::vector<QString>{"Перед вопросом."});
    held->Announce("После.");  // told at once while the box is active
    EXPECT_EQ(notices_[0]->told.back(), "После.");
}

}  // namespace
}  // namespace common::ui

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
