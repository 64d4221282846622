#include "player/ui/spoken_text.h"

#include <QTextDocumentFragment>
#include <algorithm>
#include <string>

#include "player/engine/screen.h"
#include "player/ui/units.h"

namespace tavrin::ui {

QString SpokenText::Take(const Screen& screen, unsigned parts) {
    QString text;
    if (parts & screen_part::kOutput) {
        // A recolouring shows the same text again, which is not news.
        if (screen.clears() != clears_) {
            clears_ = screen.clears();
            told_end_ = 0;
        }
        std::string told;
        screen.ForEachVisibleRun(told_end_,
                                 [&told](std::string_view run, std::int32_t) { told += run; });
        told_end_ = std::max(told_end_, screen.visible_end());
        text = FromQuest(told);
        text.remove(QChar('\r'));
    }
    if ((parts & screen_part::kHtml) && screen.html_pages() != pages_) {
        pages_ = screen.html_pages();
        if (screen.html_mode()) {
            const QString page =
                QTextDocumentFragment::fromHtml(FromQuest(screen.html_page())).toPlainText();
            text += text.isEmpty() ? page : '\n' + page;
        }
    }
    return text;
}

}  // namespace tavrin::ui
