// The include order of the game code: docs/architecture.md lists the folders of src/
// top to bottom, and a folder may include only folders below it. This test reads that
// table and every #include of src/, so the document and the files cannot drift apart.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = ZINDLE_SOURCE_DIR;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The folders of the "## Layers" table, in the document's order.
std::vector<std::string> DocumentedLayers() {
    const std::string doc = ReadFile(kRoot / "docs" / "architecture.md");
    const auto start = doc.find("## Layers");
    if (start == std::string::npos) return {};
    const auto end = doc.find("\n## ", start + 1);
    const std::string section = doc.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::vector<std::string> layers;
    const std::regex row(R"(\n\| `([a-z/]+)` \|)");
    for (auto it = std::sregex_iterator(section.begin(), section.end(), row); it != std::sregex_iterator(); ++it) {
        layers.push_back((*it)[1]);
    }
    return layers;
}

struct Include {
    std::string file;
    std::string target;  // the folder the included header lives in
};

// The folder of a file under src/: its first path component, except that the Qt
// implementation of the platform counts as a folder of its own.
std::string FolderOf(const fs::path& relative) {
    auto it = relative.begin();
    std::string first = it->string();
    if (first == "platform" && ++it != relative.end() && it->string() == "qt") return "platform/qt";
    return first;
}

std::vector<Include> IncludesOf(const std::string& folder) {
    std::vector<Include> found;
    if (!fs::is_directory(kRoot / "src" / folder)) return found;  // a layer not built yet
    const std::regex include(R"(^\s*#\s*include\s+"([^"]+)\")");
    // A folder of the table that holds no code yet has nothing to check.
    if (!fs::is_directory(kRoot / "src" / folder)) return found;
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / "src" / folder)) {
        if (!entry.is_regular_file()) continue;
        const auto ext = entry.path().extension();
        if (ext != ".h" && ext != ".cpp") continue;
        const fs::path relative = fs::relative(entry.path(), kRoot / "src");
        if (FolderOf(relative) != folder) continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const fs::path target = m[1].str();
            if (std::distance(target.begin(), target.end()) < 2) continue;  // a header beside the file
            found.push_back({relative.string(), FolderOf(target)});
        }
    }
    return found;
}

TEST(Layers, TheDocumentListsEveryFolderOfTheGameCodeOnce) {
    const auto layers = DocumentedLayers();
    ASSERT_FALSE(layers.empty()) << "docs/architecture.md has no \"## Layers\" table";
    const std::set<std::string> unique(layers.begin(), layers.end());
    EXPECT_EQ(unique.size(), layers.size()) << "a folder is listed twice";
    for (const auto& entry : fs::directory_iterator(kRoot / "src")) {
        if (!entry.is_directory()) continue;
        const std::string name = entry.path().filename().string();
        if (name == "client") continue;  // the context, outside the order
        EXPECT_TRUE(unique.count(name)) << "src/" << name << " is not in the table of docs/architecture.md";
    }
}

TEST(Layers, EveryIncludeGoesToAFolderBelow) {
    const auto layers = DocumentedLayers();
    ASSERT_FALSE(layers.empty());
    std::map<std::string, std::size_t> rank;
    for (std::size_t i = 0; i < layers.size(); ++i) rank[layers[i]] = i;

    for (const auto& folder : layers) {
        for (const auto& inc : IncludesOf(folder)) {
            if (inc.target == folder || inc.target == "client") continue;
            if (folder == "app" && inc.target == "platform/qt") continue;  // main wires the Qt platform
            const auto target = rank.find(inc.target);
            if (target == rank.end()) {
                ADD_FAILURE() << inc.file << " includes from " << inc.target << ", which is no layer";
                continue;
            }
            EXPECT_GT(target->second, rank[folder]) << inc.file << " (" << folder << ") includes from "
                                                    << inc.target << ", which is not below it";
        }
    }
}

TEST(Layers, TheQtPlatformUsesOnlyThePlatformMediaAndProtocol) {
    const std::set<std::string> allowed = {"platform/qt", "platform", "media", "protocol"};
    for (const auto& inc : IncludesOf("platform/qt")) {
        EXPECT_TRUE(allowed.count(inc.target)) << inc.file << " includes from " << inc.target;
    }
}

TEST(Layers, TheGameCodeIncludesNoQtHeader) {
    const std::regex qt(R"(^\s*#\s*include\s+<Q)");
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / "src")) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), kRoot / "src");
        const std::string folder = FolderOf(relative);
        if (folder == "platform/qt" || folder == "app") continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            EXPECT_FALSE(std::regex_search(line, qt)) << relative.string() << ": " << line;
        }
    }
}

}  // namespace
