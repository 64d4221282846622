#pragma once
// WB: the HTML pane. Its browser engine is loaded and made when a quest first shows a page
// (the engine is a module of its own and starts a process of its own, which most quests
// never use).

#include <QString>
#include <QWidget>
#include <functional>

namespace tavrin::ui {

class HtmlView;

class HtmlPane : public QWidget {
    Q_OBJECT
  public:
    explicit HtmlPane(QWidget* parent = nullptr);
    ~HtmlPane() override;

    // Shows the page in file, which reads only itself and the files of quest_folder.
    void ShowFile(const QString& file, const QString& quest_folder);
    // Scrolling by script, as the keys ask: to the top, to the end, by a step.
    void ScrollTo(int y);
    void ScrollBy(int dy);
    // The page's text, given to done when the page answers.
    void PageText(std::function<void(const QString&)> done);
    bool Loading() const { return loading_; }

    // Sets the environment the browser engine needs; call before the application exists.
    static void PrepareProcess();

  signals:
    void contextMenuAt(const QPoint& global);  // a right click on the page
    void focusWanted();                        // the page took the focus; hand it back
    void loaded();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // False when the browser engine cannot be loaded.
    bool EnsureView();
    void WatchFocusProxy();
    void RunScript(const QString& script);

    HtmlView* view_ = nullptr;  // a child widget
    bool loading_ = false;
};

}  // namespace tavrin::ui
