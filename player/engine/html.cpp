// The display refresh and the HTML pane.
#include "engine.h"

#include <fstream>

#include "engine_internal.h"
#include "player/values/text.h"

namespace tavrin {

namespace fs = std::filesystem;

void Engine::RefreshDisplay() {
    screen_.Flush();
    if (state_.media.style_dirty) {
        // Cleared before ApplyStyles, so a style marked dirty while it runs is kept for the next
        // refresh.
        state_.media.style_dirty = false;
        ApplyStyles();
    }
    if (screen_.html_mode() && !state_.output.html_buffer.empty()) {
        if (html_folder_.folder.empty()) {
            html_folder_.own = std::make_unique<TempFolder>();
            // Without a folder the page stays in the buffer, and the next refresh tries again.
            if (html_folder_.own->path().empty()) return;
            html_folder_.folder = html_folder_.own->path();
        }
        const fs::path page = html_folder_.folder / "q.html";
        std::string text = std::move(state_.output.html_buffer);
        state_.output.html_buffer.clear();
        text += "\r\n";
        {
            // The inner scope closes the stream, so the file is written out before the screen is
            // given its path.
            std::ofstream out(page, std::ios::binary | std::ios::trunc);
            out << text;
        }
        screen_.ShowHtmlPage(page, std::move(text));
    }
}

void Engine::Html(std::string_view a) {
    screen_.SetHtmlMode(IsTrue(a));
}

void Engine::HtmlBlock(std::string_view s) {
    // Checked before anything changes: a block too large leaves the page built so far, while an
    // accepted one replaces it.
    if (s.size() > kMaxHtmlBytes) {
        screen_.NoteCap(Screen::kCapPage);
        errors::OutOfMemory();
    }
    state_.output.html_block = true;
    state_.output.html_buffer = std::string(s);
}

}  // namespace tavrin
