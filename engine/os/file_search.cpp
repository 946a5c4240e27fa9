#include "engine/os/file_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tarn {

namespace {

char Fold(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool GlobMatch(std::string_view p, std::string_view n) {
    size_t pi = 0, ni = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || (p[pi] != '*' && Fold(p[pi]) == Fold(n[ni])))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starN = ni;
        } else if (starP != std::string_view::npos) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

bool NameLess(const FoundFile& a, const FoundFile& b) {
    size_t n = std::min(a.name.size(), b.name.size());
    for (size_t i = 0; i < n; ++i) {
        char x = Fold(a.name[i]), y = Fold(b.name[i]);
        if (x != y) return x < y;
    }
    if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
    return a.name < b.name;
}

} // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    size_t len = pattern.size();
    if (len >= 2 && pattern.substr(len - 2) == ".*")
        return GlobMatch(pattern, name) || GlobMatch(pattern.substr(0, len - 2), name);
    if (len >= 1 && pattern.back() == '.' && pattern != "." && pattern != "..")
        return name.find('.') == std::string_view::npos && GlobMatch(pattern.substr(0, len - 1), name);
    return GlobMatch(pattern, name);
}

std::vector<FoundFile> FindFiles(std::string_view pattern, uint32_t mask) {
    std::vector<FoundFile> found;
    pattern = pattern.substr(0, pattern.find('\0'));
    size_t slash = pattern.find_last_of('/');
    std::string dir = slash == std::string_view::npos ? "." : std::string(pattern.substr(0, slash == 0 ? 1 : slash));
    std::string_view namePattern = slash == std::string_view::npos ? pattern : pattern.substr(slash + 1);
    if (namePattern.empty()) return found;

    DIR* d = opendir(dir.c_str());
    if (!d) return found;
    const uint32_t excluded = ~mask & (kAttrHidden | kAttrSystem | kAttrVolume | kAttrDirectory);
    while (struct dirent* e = readdir(d)) {
        std::string_view name(e->d_name);
        if (!WildcardMatch(namePattern, name)) continue;
        struct stat st;
        if (fstatat(dirfd(d), e->d_name, &st, 0) != 0 && fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        FoundFile f;
        f.name = e->d_name;
        f.size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
        f.modified = st.st_mtim;
        if (S_ISDIR(st.st_mode)) f.attributes |= kAttrDirectory;
        if (!(st.st_mode & S_IWUSR)) f.attributes |= kAttrReadOnly;
        if (name[0] == '.' && name != "." && name != "..") f.attributes |= kAttrHidden;
        if (f.attributes & excluded) continue;
        found.push_back(std::move(f));
    }
    closedir(d);
    std::sort(found.begin(), found.end(), NameLess);
    return found;
}

int32_t PackedDateTime(const struct timespec& t) {
    struct tm local;
    if (!localtime_r(&t.tv_sec, &local)) return 0;
    int year = local.tm_year + 1900;
    if (year < 1980 || year > 2107) return 0;
    uint32_t date = uint32_t((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    uint32_t time = uint32_t(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    return int32_t(date << 16 | time);
}

std::string FoundDateText(const struct timespec& t) {
    struct tm utc;
    if (!gmtime_r(&t.tv_sec, &utc)) return std::string();
    char text[48];
    snprintf(text, sizeof text, "%d-%d-%d", utc.tm_mon + 1, utc.tm_mday, utc.tm_year + 1900);
    return text;
}

std::string FoundTimeText(const struct timespec& t) {
    struct tm local;
    if (!localtime_r(&t.tv_sec, &local)) return std::string();
    char text[32];
    snprintf(text, sizeof text, "%d:%02d", local.tm_hour, local.tm_min);
    return text;
}

} // namespace tarn
