/*
 * Gathers text for a screen reader from a Screen: the output added since the last call, and a
 * newly arrived HTML page reduced to plain text. SpokenText remembers the clear count, the end of
 * the output already told and the page count between calls to Take, which is how it avoids
 * repeating itself.
 */
#include "player/ui/spoken_text.h"

#include <algorithm>
#include <string>

#include "player/engine/screen.h"
#include "player/ui/units.h"

namespace tavrin::ui {

namespace {

// A page's spoken text is cut here; a screen reader says no more of it at once.
constexpr qsizetype kMaxPageText = 64 * 1024;

bool BreaksLine(QStringView name) {
    static const char* const kBlocks[] = {"p",  "br",         "div",   "li", "tr", "h1",
                                          "h2", "h3",         "h4",    "h5", "h6", "ul",
                                          "ol", "blockquote", "table", "hr"};
    for (const char* block : kBlocks)
        if (name.compare(QLatin1String(block), Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

// Makes one pass over the page, and the last character of out decides whether a space or a line
// break is still needed. "<p>A  b</p><p>C</p>" gives "A b" and "C" on two lines, since the second
// paragraph's opening tag finds a break already there.
QString PlainTextOfPage(const QString& html) {
    QString out;
    const qsizetype n = html.size();
    auto line_break = [&out] {
        while (out.endsWith(' ')) out.chop(1);
        if (!out.isEmpty() && !out.endsWith('\n')) out += '\n';
    };
    // Each round adds at most one character, so the text cannot overshoot the limit.
    for (qsizetype i = 0; i < n && out.size() < kMaxPageText;) {
        const QChar c = html[i];
        if (c == '<') {
            const qsizetype end = html.indexOf('>', i);
            if (end < 0) break;
            QStringView tag = QStringView(html).mid(i + 1, end - i - 1);
            const bool closing = tag.startsWith('/');
            if (closing) tag = tag.mid(1);
            // Only the leading letters and digits count as the name, so attributes and the slash
            // in "<br/>" fall away.
            qsizetype k = 0;
            while (k < tag.size() && (tag[k].isLetterOrNumber())) ++k;
            const QStringView name = tag.left(k);
            i = end + 1;
            if (!closing && (name.compare(u"script", Qt::CaseInsensitive) == 0 ||
                             name.compare(u"style", Qt::CaseInsensitive) == 0)) {
                const qsizetype close =
                    html.indexOf(QLatin1String("</") + name.toString(), i, Qt::CaseInsensitive);
                // Stops at the closing tag rather than past it, so the next round consumes it like
                // any other tag; without one, the rest of the page is dropped.
                i = close < 0 ? n : close;
            } else if (BreaksLine(name)) {
                line_break();
            }
            continue;
        }
        if (c.isSpace()) {
            if (!out.isEmpty() && !out.endsWith(' ') && !out.endsWith('\n')) out += ' ';
            ++i;
            continue;
        }
        if (c == '&') {
            static const struct {
                const char16_t* name;
                char16_t c;
            } kEntities[] = {{u"&nbsp;", u' '},
                             {u"&lt;", u'<'},
                             {u"&gt;", u'>'},
                             {u"&amp;", u'&'},
                             {u"&quot;", u'"'}};
            bool known = false;
            for (const auto& e : kEntities) {
                if (QStringView(html).mid(i).startsWith(QStringView(e.name), Qt::CaseInsensitive)) {
                    out += QChar(e.c);
                    // Steps over the whole entity, so its result is not decoded again: "&amp;lt;"
                    // becomes "&lt;" and not "<". An ampersand that matches no entry is kept as it
                    // stands.
                    i += QStringView(e.name).size();
                    known = true;
                    break;
                }
            }
            if (known) continue;
        }
        out += c;
        ++i;
    }
    return out.trimmed();
}

QString SpokenText::Take(const Screen& screen, unsigned parts) {
    QString text;
    if (parts & screen_part::kOutput) {
        // A recolouring shows the same text again, which is not news.
        if (screen.clears() != clears_) {
            // A changed clear count means the old end no longer applies, so telling restarts from
            // 0.
            clears_ = screen.clears();
            told_end_ = 0;
        }
        std::string told;
        screen.ForEachVisibleRun(told_end_,
                                 [&told](std::string_view run, std::int32_t) { told += run; });
        // The mark does not move back when the visible end is lower, which would tell the same
        // text twice.
        told_end_ = std::max(told_end_, screen.visible_end());
        text = FromQuest(told);
        text.remove(QChar('\r'));
    }
    if ((parts & screen_part::kHtml) && screen.html_pages() != pages_) {
        // The count is stored even outside HTML mode, so a page that arrived then is not read out
        // when the mode is switched on later.
        pages_ = screen.html_pages();
        if (screen.html_mode()) {
            const QString page = PlainTextOfPage(FromQuest(screen.html_page()));
            text += text.isEmpty() ? page : '\n' + page;
        }
    }
    return text;
}

}  // namespace tavrin::ui
