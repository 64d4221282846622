#pragma once
// The two panes in the place of the quest's text: the output pane txtText, and in HTML mode
// the page pane WB instead, which is made when a quest first shows a page (its browser
// engine starts a process of its own that most quests never need).

#include <QObject>
#include <QRect>
#include <QString>
#include <cstdint>

class QColor;
class QFont;
class QWidget;

namespace tavrin {
class Screen;
}

namespace tavrin::ui {

class HtmlPane;
class OutputPane;

class TextPanes : public QObject {
    Q_OBJECT
  public:
    explicit TextPanes(QWidget* client);

    OutputPane* output() const { return output_; }
    HtmlPane* html() const { return html_; }  // nullptr until the first page
    bool html_shown() const;

    // Shows the screen's output and page (screen_part bits kOutput and kHtml); the page reads
    // only the files of quest_folder.
    void Render(const Screen& screen, unsigned parts, const QString& quest_folder);
    void SetGeometry(const QRect& output, const QRect& html);
    void SetBackColour(const QColor& back);
    void SetOutputFont(const QFont& font);
    // Home, End, Page Up and Page Down scroll the pane shown; false for other keys.
    bool ScrollKey(int key);
    // Whether a widget is one of the panes or inside one, for the window's key handling.
    bool Holds(const QWidget* widget) const;

  signals:
    void contextMenuAt(const QPoint& global);  // a right click on either pane
    void focusBack();                          // the keyboard belongs to the panels

  private:
    void MakeHtmlPane();

    QWidget* client_;
    OutputPane* output_;
    HtmlPane* html_ = nullptr;
    QRect html_geometry_;
    std::uint64_t html_pages_ = 0;  // the screen's page last shown
};

}  // namespace tavrin::ui
