// The module tavrin-html: the page pane's view on Qt WebEngine.
#include "player/ui/html_view.h"

#include <QContextMenuEvent>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace tavrin::ui {
namespace {

class WebView : public QWebEngineView, public HtmlView {
  public:
    WebView(QWidget* parent, Events events) : QWebEngineView(parent), events_(std::move(events)) {
        setContextMenuPolicy(Qt::DefaultContextMenu);
        settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
        // Quest pages are Windows-1251 unless they say otherwise.
        settings()->setDefaultTextEncoding("windows-1251");
        connect(this, &QWebEngineView::loadStarted, this, [this] { events_.load_started(); });
        connect(this, &QWebEngineView::loadFinished, this, [this](bool) { events_.load_finished(); });
    }

    QWidget* widget() override { return this; }
    void Load(const QString& file) override { load(QUrl::fromLocalFile(file)); }
    void RunScript(const QString& script) override { page()->runJavaScript(script); }
    void PageText(std::function<void(const QString&)> done) override {
        page()->toPlainText([done = std::move(done)](const QString& text) { done(text); });
    }

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        event->accept();
        events_.context_menu(event->globalPos());
    }

  private:
    Events events_;
};

}  // namespace
}  // namespace tavrin::ui

extern "C" Q_DECL_EXPORT tavrin::ui::HtmlView* tavrin_make_html_view(QWidget* parent,
                                                                    tavrin::ui::HtmlView::Events events) {
    return new tavrin::ui::WebView(parent, std::move(events));
}
