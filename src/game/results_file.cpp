#include "game/results_file.h"

#include <charconv>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "client/client.h"
#include "media/ini_file.h"
#include "media/picture_ids.h"
#include "windows/score_board.h"

namespace zindle::game {

namespace {

std::string Section(int n) { return "juNum:" + std::to_string(n); }

// A whole number written as plain decimal text (blanks around it allowed); nothing else.
std::optional<long long> WholeNumber(const std::string& text) {
    std::size_t from = text.find_first_not_of(' ');
    if (from == std::string::npos) return std::nullopt;
    const std::size_t to = text.find_last_not_of(' ') + 1;
    if (text[from] == '+') ++from;
    long long v = 0;
    const auto [end, error] = std::from_chars(text.data() + from, text.data() + to, v);
    if (error != std::errc() || end != text.data() + to) return std::nullopt;
    return v;
}

// Colours are kept in the file as the desktop's colour numbers: blue in the high byte.
long long ColourNumber(platform::Rgb rgb) {
    return static_cast<long long>(((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu));
}
platform::Rgb RgbOf(long long number) {
    const auto v = static_cast<std::uint32_t>(number) & 0xFFFFFFu;
    return ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu);
}

// The board never holds more lines than this; a count beyond it is a damaged file.
constexpr long long kMaxLines = 10000;

}  // namespace

std::string ResultsFilePath(const client::Client& c) {
    const std::string folder = c.plat.program.DataFolder();
    return folder.empty() ? std::string() : folder + "/info.vq";
}

std::string NameKey(int i) { return "name( " + std::to_string(i) + " )"; }
std::string PictureKey(int i) { return "PicIndex( " + std::to_string(i) + " )"; }
std::string CountKey(int i) { return "count( " + std::to_string(i) + " )"; }
std::string LineKey(int i, int j) { return CountKey(i) + "( " + std::to_string(j) + " )"; }
std::string ColourKey(int i) { return CountKey(i) + " ForeColor"; }

bool SaveResults(client::Client& c, int n) {
    const std::string path = ResultsFilePath(c);
    if (path.empty()) return false;
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < 3; ++i) {
        entries.emplace_back(NameKey(i), c.tableState.recordPlayers[static_cast<std::size_t>(2 * i)]);
        entries.emplace_back(PictureKey(i), c.tableState.recordPlayers[static_cast<std::size_t>(2 * i + 1)]);
    }
    for (int i : windows::kAllScoreLists) {
        const auto& lines = c.scoreBoard.List(i).Lines();
        entries.emplace_back(CountKey(i), std::to_string(lines.size()));
        for (std::size_t j = 0; j < lines.size(); ++j) entries.emplace_back(LineKey(i, static_cast<int>(j)), lines[j]);
    }
    for (int i : windows::kResultLists) {
        entries.emplace_back(ColourKey(i), std::to_string(ColourNumber(c.scoreBoard.List(i).ForeColor())));
    }
    media::ProfileFile file;
    file.SetINIFileName(path);
    return file.WriteIniKeys(Section(n), entries);
}

void LoadResults(client::Client& c, int n) {
    if (n == 0) return;
    const std::string path = ResultsFilePath(c);
    if (path.empty()) return;
    media::ProfileFile file;
    file.SetINIFileName(path);
    const std::string section = Section(n);
    auto& board = c.scoreBoard;

    // Two readings of the file, not one a key: the names, portraits, counts and colours,
    // then the lines the counts name.
    std::vector<std::string> keys;
    for (int i = 0; i < 3; ++i) {
        keys.push_back(NameKey(i));
        keys.push_back(PictureKey(i));
    }
    for (int i : windows::kAllScoreLists) keys.push_back(CountKey(i));
    for (int i : windows::kResultLists) keys.push_back(ColourKey(i));
    const std::vector<std::string> head = file.GetIniKeys(section, keys);
    std::size_t at = 0;

    for (int i = 0; i < 3; ++i) {
        auto& name = board.names[i];
        name.SetCaption(head[at++]);
        name.SetForeColor(platform::kYellow);
        // A portrait number the file cannot mean (not 0..19) leaves the picture as it is.
        const auto portrait = WholeNumber(head[at++]);
        if (portrait && *portrait >= 0 && *portrait < media::kPortraits) {
            board.portraits[i].SetPicture(media::PortraitPic(static_cast<int>(*portrait)));
        }
    }
    // The lists up to the first whose count is missing or no count at all.
    std::vector<std::pair<int, int>> counts;
    for (int i : windows::kAllScoreLists) {
        const std::string& countText = head[at++];
        const auto count = countText.empty() ? std::nullopt : WholeNumber(countText);
        if (!count || *count < 0 || *count > kMaxLines) break;
        counts.emplace_back(i, static_cast<int>(*count));
    }
    std::vector<std::string> lineKeys;
    for (const auto& [i, count] : counts) {
        for (int j = 0; j < count; ++j) lineKeys.push_back(LineKey(i, j));
    }
    std::vector<std::string> lines = file.GetIniKeys(section, lineKeys);
    auto next = lines.begin();
    for (const auto& [i, count] : counts) {
        std::vector<std::string> list;
        list.reserve(static_cast<std::size_t>(count));
        for (int j = 0; j < count; ++j, ++next) list.push_back(next->empty() ? " " : std::move(*next));
        board.List(i).SetLines(std::move(list));
    }
    if (counts.size() < std::size(windows::kAllScoreLists)) return;
    for (int i : windows::kResultLists) {
        const auto colour = WholeNumber(head[at++]);
        board.List(i).SetForeColor(colour ? RgbOf(*colour) : platform::kBlack);
    }
}

}  // namespace zindle::game
