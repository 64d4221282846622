// The display refresh and the HTML pane.
#include "player/engine/engine.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "player/engine/engine_internal.h"
#include "player/values/text.h"

namespace tavrin {

namespace fs = std::filesystem;

void Engine::RefreshDisplay() {
    view_.FlushOutput();
    view_.ProcessEvents();
    if (state_.style_dirty) {
        state_.style_dirty = false;
        ApplyStyles();
    }
    if (view_.IsHtmlMode() && !state_.html_buffer.empty()) {
        std::error_code ec;
        if (html_folder_.empty()) {
            // A private folder of our own, not a fixed name in a shared one.
            const char* tmp = std::getenv("TMPDIR");
            std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/tavrin-XXXXXX";
            if (!::mkdtemp(templ.data())) return;
            html_folder_ = templ;
            owns_html_folder_ = true;
        }
        const fs::path page = html_folder_ / "q.html";
        {
            std::ofstream out(page, std::ios::binary | std::ios::trunc);
            out << state_.html_buffer << "\r\n";
        }
        view_.ShowHtmlFile(page);
        state_.html_buffer.clear();
    }
}

void Engine::Html(std::string_view a) {
    view_.SetHtmlMode(IsTrue(a));
}

void Engine::HtmlBlock(std::string_view s) {
    state_.html_block = true;
    state_.html_buffer = std::string(s);
}

}  // namespace tavrin
