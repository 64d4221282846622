#include "player/ui/html_pane.h"

#include <unistd.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QResizeEvent>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace tavrin::ui {

// The page's own context menu never shows; the player's menu opens instead.
class HtmlPane::View : public QWebEngineView {
  public:
    View(HtmlPane* pane) : QWebEngineView(pane), pane_(pane) {}

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        event->accept();
        emit pane_->contextMenuAt(event->globalPos());
    }

  private:
    HtmlPane* pane_;
};

HtmlPane::HtmlPane(QWidget* parent) : QWidget(parent) {
    setObjectName("WB");
    setAccessibleName(QString::fromUtf8("Страница квеста"));
    setFocusPolicy(Qt::NoFocus);
}

HtmlPane::~HtmlPane() = default;

void HtmlPane::PrepareProcess() {
    // Chromium refuses its sandbox to the super-user; everyone else keeps it.
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void HtmlPane::EnsureView() {
    if (view_) return;
    view_ = new View(this);
    view_->setGeometry(rect());
    view_->setContextMenuPolicy(Qt::DefaultContextMenu);
    view_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    view_->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    // Quest pages are Windows-1251 unless they say otherwise.
    view_->settings()->setDefaultTextEncoding("windows-1251");
    view_->installEventFilter(this);
    connect(view_, &QWebEngineView::loadStarted, this, [this] { loading_ = true; });
    connect(view_, &QWebEngineView::loadFinished, this, [this](bool) {
        loading_ = false;
        // Scrolling belongs to the player's keys, not to the page's scroll bar.
        RunScript("if (document.body) document.body.style.overflowY = 'hidden';");
        WatchFocusProxy();
        emit loaded();
    });
    view_->show();
}

void HtmlPane::ShowFile(const QString& file) {
    EnsureView();
    loading_ = true;
    view_->load(QUrl::fromLocalFile(file));
}

void HtmlPane::RunScript(const QString& script) {
    if (view_) view_->page()->runJavaScript(script);
}

void HtmlPane::ScrollTo(int y) {
    RunScript(QString("if (document.body) { document.body.scrollTop = %1; "
                      "document.documentElement.scrollTop = %1; }")
                  .arg(y));
}

void HtmlPane::ScrollBy(int dy) {
    RunScript(QString("if (document.body) { var s = document.scrollingElement || document.body; "
                      "s.scrollTop = s.scrollTop + (%1); }")
                  .arg(dy));
}

void HtmlPane::PageText(std::function<void(const QString&)> done) {
    if (!view_) {
        done(QString());
        return;
    }
    view_->page()->toPlainText([done = std::move(done)](const QString& text) { done(text); });
}

bool HtmlPane::eventFilter(QObject* watched, QEvent* event) {
    (void)watched;
    if (event->type() == QEvent::FocusIn) emit focusWanted();
    if (event->type() == QEvent::ChildAdded) WatchFocusProxy();
    return false;
}

void HtmlPane::WatchFocusProxy() {
    QWidget* proxy = view_ ? view_->focusProxy() : nullptr;
    if (!proxy) return;
    // The page takes the keyboard from a click only, and hands it back at once; Tab passes it.
    proxy->setFocusPolicy(Qt::ClickFocus);
    proxy->installEventFilter(this);
}

void HtmlPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (view_) view_->setGeometry(rect());
}

}  // namespace tavrin::ui
