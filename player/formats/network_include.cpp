/*
 * Fetches an included text over HTTP while the user confirms each stage through the UI object.
 * FetchNetworkInclude asks first, then DownloadNetworkInclude checks the connection, sends a HEAD
 * request for the announced size, asks again with that size and hands over to Download. The size
 * travels as text for the question and as a number for the limit and the percentage. Refusals,
 * cancelling and caught errors all come back as an empty string, so callers can't tell them from
 * an empty file.
 */
#include "player/formats/network_include.h"

#ifndef __EMSCRIPTEN__
#include <ifaddrs.h>
#include <net/if.h>
#endif

#include <cmath>
#include <string>

#include "player/values/cp1251.h"
#include "player/values/text.h"

namespace tavrin::formats {
namespace {

constexpr auto kTitle = Cp1251("Таврин");
constexpr auto kAskLoad1 = Cp1251("Попытка загрузки из сети файла ");
constexpr auto kAskLoad2 = Cp1251("! Точно грузить?");
constexpr auto kNoConnection = Cp1251("Не обнаружено подключение к интернету");
constexpr auto kTooLarge = Cp1251("Размер файла больше 100кб! Это вам не менеджер закачек!");
constexpr auto kAskSize1 = Cp1251("Размер файла: ");
constexpr auto kAskSize2 = Cp1251(" байт! Подтверждаете загрузку?");
constexpr auto kFailed = Cp1251("Ошибка!");
constexpr auto kReceived = Cp1251("Принято: ");

// The value of the first "Content-Length" header, or "?" when the answer has none.
std::string AnnouncedSize(std::string_view headers) {
    constexpr std::string_view kName = "content-length";
    // A match counts only at the start of a line and with a colon after optional blanks. In
    // "X-Content-Length: 5" the character before the match is "-", so the search resumes one
    // character further on.
    for (std::size_t at = FindNoCase(headers, kName); at != std::string_view::npos;
         at = FindNoCase(headers, kName, at + 1)) {
        const bool line_start = at == 0 || headers[at - 1] == '\n';
        std::size_t colon = at + kName.size();
        while (colon < headers.size() && (headers[colon] == ' ' || headers[colon] == '\t')) {
            ++colon;
        }
        if (!line_start || colon >= headers.size() || headers[colon] != ':') continue;
        std::size_t begin = colon + 1;
        std::size_t end = headers.find_first_of("\r\n", begin);
        if (end == std::string_view::npos) end = headers.size();
        while (begin < end && (headers[begin] == ' ' || headers[begin] == '\t')) ++begin;
        while (end > begin && (headers[end - 1] == ' ' || headers[end - 1] == '\t')) --end;
        return std::string(headers.substr(begin, end - begin));
    }
    return "?";
}

// The leading number of the announced size; 0 for "?" or nothing.
double NumericSize(std::string_view announced) {
    // Reading stops at the first character that isn't a digit, so "512 bytes" gives 512. A double
    // lets a very long run of digits grow large instead of overflowing an integer.
    std::size_t i = 0;
    while (i < announced.size() && announced[i] == ' ') ++i;
    double value = 0;
    for (; i < announced.size() && announced[i] >= '0' && announced[i] <= '9'; ++i) {
        value = value * 10 + (announced[i] - '0');
    }
    return value;
}

std::string Download(const std::string& address, double size, IncludeFetchUi& ui,
                     IncludeHttp& http) {
    const std::string caption = ui.Caption();
    std::string received;
    auto progress = [&] {
        // Without a known size there is no percentage, and the division below would be by zero.
        if (size <= 0) return;
        // With 2048 of 5000 bytes received this is 40.96, shown as 41%.
        const double percent = std::nearbyint(static_cast<double>(received.size()) * 100 / size);
        ui.SetCaption(kReceived.str() + std::to_string(static_cast<long long>(percent)) + "%");
    };
    const auto result = http.Get(address, [&](std::string_view piece) {
        for (std::size_t at = 0; at < piece.size(); at += kIncludeReadSize) {
            received.append(piece.substr(at, kIncludeReadSize));
            progress();
            // Tested after the append, so the text can pass the limit by up to one read: 48 full
            // reads make 98304 bytes, and the 49th makes 100352 and stops the transfer.
            if (received.size() > kIncludeSizeLimit) return false;
        }
        return true;
    });
    if (result == IncludeHttp::GetResult::kComplete) progress();  // the closing empty read
    // Restored before the failure test, so the throw below also leaves the old caption in place.
    ui.SetCaption(caption);
    if (result == IncludeHttp::GetResult::kFailed && !received.empty()) {
        // Half a file spliced into a quest would break it in ways hard to trace.
        throw IncludeHttpError("transfer broke off");
    }
    return result == IncludeHttp::GetResult::kFailed ? std::string() : received;
}

}  // namespace

bool AnyNetworkInterfaceUp() {
#ifdef __EMSCRIPTEN__
    // A page cannot see the interfaces; the browser's own request tells.
    return true;
#else
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (const ifaddrs* a = list; a != nullptr && !up; a = a->ifa_next) {
        const unsigned flags = a->ifa_flags;
        up = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    // The list belongs to this function once getifaddrs succeeds; the loop ends through its
    // condition, not a return, so this call is always reached.
    freeifaddrs(list);
    return up;
#endif
}

std::string NetworkIncludeQuestion(const std::string& address) {
    return kAskLoad1.str() + '"' + address + '"' + kAskLoad2.str();
}

std::string NetworkIncludeTitle() { return kTitle.str(); }

std::string FetchNetworkInclude(const std::string& address, IncludeFetchUi& ui, IncludeHttp& http,
                                const ConnectionCheck& connected) {
    if (!ui.AskYesNo(NetworkIncludeQuestion(address), kTitle.str())) return {};
    return DownloadNetworkInclude(address, ui, http, connected);
}

std::string DownloadNetworkInclude(const std::string& address, IncludeFetchUi& ui,
                                   IncludeHttp& http, const ConnectionCheck& connected) {
    const std::string title = kTitle.str();
    if (!connected()) {
        ui.ShowError(kNoConnection.str(), title);
        return {};
    }
    // The callback holds a reference to the UI and stays set after this function returns, so the
    // UI must outlive later requests through the same HTTP object.
    http.SetKeepWaiting([&ui] { return ui.KeepWaiting(); });
    // Kept here as well because a cancel thrown out of Get skips the restore in Download.
    const std::string caption = ui.Caption();
    try {
        const std::string announced = AnnouncedSize(http.Head(address));
        const double size = NumericSize(announced);
        // Exactly 100000 bytes pass. An unknown size counts as 0 and passes too, leaving the limit
        // to the running check in Download.
        if (size > kIncludeSizeLimit) {
            ui.ShowError(kTooLarge.str(), title);
            return {};
        }
        if (!ui.AskYesNo(kAskSize1.str() + announced + kAskSize2.str(), title)) return {};
        return Download(address, size, ui, http);
    } catch (const IncludeCancelled&) {
        // The user's own choice, like answering No.
        ui.SetCaption(caption);
        return {};
    } catch (const std::exception&) {
        // IncludeCancelled also derives from std::exception, so its handler has to come before
        // this one, or cancelling would show the error message.
        ui.ShowError(kFailed.str(), title);
        return {};
    }
}

}  // namespace tavrin::formats
