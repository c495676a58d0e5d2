/*
 * Checks web addresses and records them as opened or refused, which is what urlOpener() does until
 * another opener is installed.
 */
#include "platform/services/UrlOpener.h"

namespace services {

bool isWebAddress(std::string_view url) {
    std::string_view rest;
    if (url.starts_with("https://")) {
        rest = url.substr(8);
    } else if (url.starts_with("http://")) {
        rest = url.substr(7);
    } else {
        return false;
    }
    if (rest.empty() || rest.front() == '/') return false;
    // The cast keeps bytes from 0x80 up from comparing as negative and being refused.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

bool RecordingUrlOpener::open(std::string_view url) {
    if (!isWebAddress(url)) {
        refused.emplace_back(url);
        return false;
    }
    opened.emplace_back(url);
    return true;
}

namespace {
UrlOpener* current = nullptr;
}

RecordingUrlOpener& builtInUrlRecorder() {
    static RecordingUrlOpener recorder;
    return recorder;
}

UrlOpener& urlOpener() {
    return current ? *current : builtInUrlRecorder();
}
void setUrlOpener(UrlOpener* opener) {
    current = opener;
}

}  // namespace services
