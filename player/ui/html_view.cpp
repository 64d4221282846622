// The module tavrin-html: the page pane's view on Qt WebEngine. A page sees only its own
// file and the files of its quest's folder, through a scheme of our own; nothing it asks for
// leaves the machine.
#include "player/ui/html_view.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include <QBuffer>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <optional>

namespace tavrin::ui {
namespace {

constexpr char kScheme[] = "quest";
constexpr char kHost[] = "page";
// A page's file and each file it uses are read whole up to this size.
constexpr qint64 kMaxFileBytes = qint64{64} << 20;
// A page that has not answered this long is stopped.
constexpr int kScriptLimitMs = 5000;
constexpr int kWatchMs = 1000;

// A regular file's bytes, up to max_bytes; nothing for anything else, and never a wait on
// a pipe or a device.
std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 max_bytes) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    QByteArray bytes;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= max_bytes;
    if (ok) {
        bytes.resize(static_cast<qsizetype>(st.st_size));
        qsizetype have = 0;
        while (ok && have < bytes.size()) {
            const ssize_t got =
                ::read(fd, bytes.data() + have, static_cast<size_t>(bytes.size() - have));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;  // a file that shrank ends early
            have += got;
        }
        bytes.truncate(have);
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return bytes;
}

// Serves the page and the files of the quest's folder, symbolic links resolved first.
class QuestFiles : public QWebEngineUrlSchemeHandler {
  public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void SetRoot(const QString& page, const QString& folder) {
        page_ = QFileInfo(page).canonicalFilePath();
        folder_ = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
    }
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        if (job->requestMethod() != "GET") {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const QString file =
            QFileInfo(job->requestUrl().path(QUrl::FullyDecoded)).canonicalFilePath();
        const bool inside = !folder_.isEmpty() && file.startsWith(folder_ + '/');
        if (file.isEmpty() || (file != page_ && !inside)) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        std::optional<QByteArray> bytes = ReadRegularFile(file, kMaxFileBytes);
        if (!bytes) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        const QByteArray type = file == page_
                                    ? QByteArray("text/html")
                                    : QMimeDatabase()
                                          .mimeTypeForFile(file, QMimeDatabase::MatchExtension)
                                          .name()
                                          .toUtf8();
        auto* buffer = new QBuffer(job);
        buffer->setData(std::move(*bytes));
        job->reply(type, buffer);
    }

  private:
    QString page_, folder_;
};

// Every request but the page's own scheme's is dropped before it reaches the network.
class LocalOnly : public QWebEngineUrlRequestInterceptor {
  public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != kScheme && scheme != "data" && scheme != "blob") info.block(true);
    }
};

// The scheme must be known before the engine's first class is made.
void RegisterScheme() {
    static bool done = false;
    if (done) return;
    done = true;
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Scripts of the page may fetch the files of its folder, as from a site.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

// The pages' profile: kept in memory only, its requests confined.
QWebEngineProfile* QuestProfile(QuestFiles** files) {
    static QWebEngineProfile* profile = nullptr;
    static QuestFiles* handler = nullptr;
    if (!profile) {
        // Off the record; it outlives the windows' pages.
        profile = new QWebEngineProfile(QCoreApplication::instance());
        handler = new QuestFiles(profile);
        profile->installUrlSchemeHandler(kScheme, handler);
        profile->setUrlRequestInterceptor(new LocalOnly(profile));
        profile->setHttpCacheType(QWebEngineProfile::NoCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    }
    *files = handler;
    return profile;
}

class QuestPage : public QWebEnginePage {
  public:
    QuestPage(QWebEngineProfile* profile, QWidget* view)
        : QWebEnginePage(profile, view), view_(view) {}

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool main_frame) override {
        const QString scheme = url.scheme();
        if (scheme == kScheme) return true;
        if (!main_frame && (scheme == "about" || scheme == "data" || scheme == "blob")) return true;
        // An outside address goes to the user's own browser, once the user agrees.
        if ((scheme == "http" || scheme == "https") && type == NavigationTypeLinkClicked)
            AskToOpen(url);
        return false;
    }
    // The page's console speaks only when diagnostics are asked for.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString& source) override {
        if (!qEnvironmentVariableIsEmpty("TAVRIN_DEBUG_HTML"))
            QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
    }

  private:
    void AskToOpen(const QUrl& url) {
        auto* box = new QMessageBox(
            QMessageBox::Question, QString::fromUtf8("Ссылка на страницу в сети"),
            QString::fromUtf8("Страница квеста ведёт по адресу\n%1\n\nОткрыть его в браузере?")
                .arg(url.toDisplayString()),
            QMessageBox::Yes | QMessageBox::No, view_);
        box->setDefaultButton(QMessageBox::No);
        box->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(box, &QMessageBox::finished, [url](int result) {
            if (result == QMessageBox::Yes) QDesktopServices::openUrl(url);
        });
        box->open();
    }

    QWidget* view_;
};

class WebView : public QWebEngineView, public HtmlView {
  public:
    WebView(QWidget* parent, Events events) : QWebEngineView(parent), events_(std::move(events)) {
        RegisterScheme();
        profile_ = QuestProfile(&files_);
        setContextMenuPolicy(Qt::DefaultContextMenu);
        NewPage();
        // A page that stops answering is dropped for a fresh one.
        watch_.setInterval(kWatchMs);
        connect(&watch_, &QTimer::timeout, this, [this] { Watch(); });
        watch_.start();
    }

    // The pages, children of the view, go after this body has run.
    ~WebView() override { alive_.reset(); }

    QWidget* widget() override { return this; }
    void Load(const QString& file, const QString& folder) override {
        files_->SetRoot(file, folder);
        QUrl url;
        url.setScheme(kScheme);
        url.setHost(kHost);
        url.setPath(QFileInfo(file).absoluteFilePath());
        // Each page is new, though its file has the same name.
        url.setQuery(QString::number(++loads_));
        page_->load(url);
    }
    void RunScript(const QString& script) override { page_->runJavaScript(script); }
    void PageText(std::function<void(const QString&)> done) override {
        page_->toPlainText([done = std::move(done)](const QString& text) { done(text); });
    }

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        event->accept();
        events_.context_menu(event->globalPos());
    }

  private:
    void NewPage() {
        auto* page = new QuestPage(profile_, this);
        QWebEngineSettings* s = page->settings();
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
        // Quest pages are Windows-1251 unless they say otherwise.
        s->setDefaultTextEncoding("windows-1251");
        connect(page, &QWebEnginePage::loadStarted, this, [this] { events_.load_started(); });
        connect(page, &QWebEnginePage::loadFinished, this,
                [this](bool) { events_.load_finished(); });
        connect(page, &QWebEnginePage::renderProcessTerminated, this,
                [this, page](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                    if (status == QWebEnginePage::NormalTerminationStatus || page != page_) return;
                    QTimer::singleShot(0, this, [this] {
                        Stop(
                            QString::fromUtf8("Страница квеста заняла слишком много памяти или "
                                              "сломалась; она остановлена."));
                    });
                });
        // The page before, a child of the view, goes with its process.
        setPage(page);
        page_ = page;
        answered_ = true;
        unanswered_ms_ = 0;
    }

    // The page answers a trivial script within the limit, or it is stopped.
    void Watch() {
        if (!answered_) {
            unanswered_ms_ += kWatchMs;
            if (unanswered_ms_ >= kScriptLimitMs)
                Stop(
                    QString::fromUtf8("Сценарий страницы квеста работал дольше 5 секунд; "
                                      "страница остановлена."));
            return;
        }
        answered_ = false;
        unanswered_ms_ = 0;
        QWebEnginePage* asked = page_;
        // A page going away answers its pending scripts from its destructor, which may run
        // while this view is half destroyed.
        const std::weak_ptr<int> alive = alive_;
        page_->runJavaScript("0", [this, asked, alive](const QVariant&) {
            if (!alive.expired() && asked == page_) answered_ = true;
        });
    }

    // The pane is blank and works again at the next page.
    void Stop(const QString& message) {
        NewPage();
        events_.load_finished();
        auto* box = new QMessageBox(QMessageBox::Warning, QString::fromUtf8("Страница квеста"),
                                    message, QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }

    Events events_;
    QWebEngineProfile* profile_ = nullptr;
    QuestFiles* files_ = nullptr;
    QuestPage* page_ = nullptr;
    QTimer watch_;
    bool answered_ = true;
    int unanswered_ms_ = 0;
    quint64 loads_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace
}  // namespace tavrin::ui

extern "C" Q_DECL_EXPORT tavrin::ui::HtmlView* tavrin_make_html_view(QWidget* parent,
                                                                    tavrin::ui::HtmlView::Events events) {
    return new tavrin::ui::WebView(parent, std::move(events));
}
