#include "player/ui/html_pane.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QResizeEvent>

#include "player/ui/html_view.h"
#include "player/ui/modules.h"

// Sets Qt's process-wide OpenGL context that the contexts of the browser engine share;
// exported by Qt's GUI library without a public header.
void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace tavrin::ui {

namespace {

// The browser engine draws in OpenGL contexts shared with one of the process's, which must
// exist before the engine's library is loaded. It is made then, as the application would
// make it, rather than with the application, since making it loads the whole OpenGL stack,
// which a start without a page does not need. It lives as long as the process.
void ShareOpenGLContexts() {
    if (QOpenGLContext::globalShareContext()) return;
    // Setting the attribute this late is meant: the windows made from now on share the
    // context. Qt would warn that it is late.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(previous);
    auto* context = new QOpenGLContext;
    context->create();  // the engine draws without OpenGL when this fails
    qt_gl_set_global_share_context(context);
}

}  // namespace

HtmlPane::HtmlPane(QWidget* parent) : QWidget(parent) {
    setObjectName("WB");
    setAccessibleName(QString::fromUtf8("Страница квеста"));
    setFocusPolicy(Qt::NoFocus);
}

HtmlPane::~HtmlPane() = default;

void HtmlPane::PrepareProcess() {
    // Chromium refuses its sandbox to the super-user; everyone else keeps it.
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Whatever a page asks of the network goes to a port nobody listens on; a script's heap is
    // bounded, so a page that fills memory ends instead of the desktop.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags +=
        " --proxy-server=http://127.0.0.1:9 --proxy-bypass-list=<-loopback>"
        " --webrtc-ip-handling-policy=disable_non_proxied_udp"
        " --js-flags=--max-old-space-size=512";
    // The engine speaks on standard error only when asked to.
    if (qEnvironmentVariableIsEmpty("TAVRIN_DEBUG_HTML")) {
        flags += " --disable-logging --log-level=3";
        qputenv("QT_LOGGING_RULES",
                qgetenv("QT_LOGGING_RULES") + ";js.*=false;qt.webengine*=false");
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

bool HtmlPane::EnsureView() {
    if (view_) return true;
    ShareOpenGLContexts();
    const auto make = reinterpret_cast<MakeHtmlView>(ModuleEntry(kHtmlModule, kMakeHtmlView));
    if (!make) return false;
    HtmlView::Events events;
    events.load_started = [this] { loading_ = true; };
    events.load_finished = [this] {
        loading_ = false;
        // Scrolling belongs to the player's keys, not to the page's scroll bar.
        RunScript("if (document.body) document.body.style.overflowY = 'hidden';");
        WatchFocusProxy();
        emit loaded();
    };
    // The page's own context menu never shows; the player's menu opens instead.
    events.context_menu = [this](const QPoint& global) { emit contextMenuAt(global); };
    // The engine's notes as it starts (its sandbox, its drawing) are for diagnostics only.
    const bool quiet = qEnvironmentVariableIsEmpty("TAVRIN_DEBUG_HTML");
    const QtMessageHandler previous =
        quiet ? qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {})
              : nullptr;
    view_ = make(this, std::move(events));
    if (quiet) qInstallMessageHandler(previous);
    QWidget* widget = view_->widget();
    widget->setGeometry(rect());
    widget->installEventFilter(this);
    widget->show();
    return true;
}

void HtmlPane::ShowFile(const QString& file, const QString& quest_folder) {
    if (!EnsureView()) return;
    loading_ = true;
    view_->Load(file, quest_folder);
}

void HtmlPane::RunScript(const QString& script) {
    if (view_) view_->RunScript(script);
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
    view_->PageText(std::move(done));
}

bool HtmlPane::eventFilter(QObject* watched, QEvent* event) {
    (void)watched;
    if (event->type() == QEvent::FocusIn) emit focusWanted();
    if (event->type() == QEvent::ChildAdded) WatchFocusProxy();
    return false;
}

void HtmlPane::WatchFocusProxy() {
    QWidget* proxy = view_ ? view_->widget()->focusProxy() : nullptr;
    if (!proxy) return;
    // The page takes the keyboard from a click only, and hands it back at once; Tab passes it.
    proxy->setFocusPolicy(Qt::ClickFocus);
    proxy->installEventFilter(this);
}

void HtmlPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (view_) view_->widget()->setGeometry(rect());
}

}  // namespace tavrin::ui
