// One application for the window tests, offscreen, with the browser engine prepared and
// set up as the program sets itself up.
#include <gtest/gtest.h>

#include <QApplication>

#include "player/ui/application.h"
#include "player/ui/html_pane.h"

namespace {

class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
        tavrin::ui::HtmlPane::PrepareProcess();
        static int argc = 1;
        static char name[] = "player_ui_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        tavrin::ui::PrepareApplication(*app_);
    }
    void TearDown() override { delete app_; }

  private:
    QApplication* app_ = nullptr;
};

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
