#pragma once
// The browser engine behind the page pane, in the module tavrin-html: a view of pages that
// the pane makes when a quest first shows one.

#include <QPoint>
#include <QString>
#include <functional>

class QWidget;

namespace tavrin::ui {

class HtmlView {
  public:
    struct Events {
        std::function<void()> load_started;
        std::function<void()> load_finished;
        std::function<void(const QPoint& global)> context_menu;  // the page's own never shows
    };

    virtual ~HtmlView() = default;
    // The view's widget, owned by the parent it was made in.
    virtual QWidget* widget() = 0;
    // Shows the page in file, which reads only itself and the files of folder.
    virtual void Load(const QString& file, const QString& folder) = 0;
    virtual void RunScript(const QString& script) = 0;
    // The page's text, given to done when the page answers.
    virtual void PageText(std::function<void(const QString&)> done) = 0;
};

// The module's entry: a view made in parent, owned by it.
using MakeHtmlView = HtmlView* (*)(QWidget* parent, HtmlView::Events events);
inline constexpr char kHtmlModule[] = "tavrin-html";
inline constexpr char kMakeHtmlView[] = "tavrin_make_html_view";

}  // namespace tavrin::ui
