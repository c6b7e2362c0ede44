// Profile files: reading, writing, deleting, and what a rewrite keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "media/ini_file.h"
#include "protocol/cp936.h"

namespace zindle::media {
namespace {

// Fixture giving each test its own directory under the gtest temporary folder, named after the
// test, with the ProfileFile pointed at info.vq inside it, so no two tests share a file.
class IniFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::path(::testing::TempDir()) /
              ("ini-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // The directory name repeats each time the same test runs, so anything left from an
        // earlier run is removed before the directory is made again.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ini.SetINIFileName((dir / "info.vq").string());
    }
    // Write and Read work on the raw bytes in binary mode, so CRLF and LF line ends reach the file
    // and come back exactly as given.
    void Write(const std::string& bytes) { std::ofstream(ini.INIFileName(), std::ios::binary) << bytes; }
    std::string Read() {
        std::ifstream in(ini.INIFileName(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::filesystem::path dir;
    ProfileFile ini;
};

// Four kinds of absence all read as "": no file at all, a key whose value is empty, a key not in
// the section, and a section not in the file.
TEST_F(IniFile, MissingFileSectionOrKeyReadEmpty) {
    EXPECT_EQ(ini.GetIniKey("a", "b"), "");
    Write("[a]\r\nb=\r\n");
    EXPECT_EQ(ini.GetIniKey("a", "b"), "");
    EXPECT_EQ(ini.GetIniKey("a", "c"), "");
    EXPECT_EQ(ini.GetIniKey("z", "b"), "");
}

// The text has LF-only line ends, a leading comment line, padded names, a quoted value, a line
// without '=', and a second section spelled [Phrase1] whose "first key" must lose to the first
// copy.
TEST_F(IniFile, ReadsTheWayProfileFilesAreWritten) {
    Write("; results\n[phrase1]\n  First Key  =  hello world  \nquoted=\"  padded  \"\nnoequals\n"
          "[Phrase1]\nfirst key=second copy\n[other]\nx=1\n");
    EXPECT_EQ(ini.GetIniKey("Phrase1", "FIRST KEY"), "hello world");  // case and blanks do not count
    EXPECT_EQ(ini.GetIniKey("phrase1", "quoted"), "padded");  // quotes go, then the blanks
    EXPECT_EQ(ini.GetIniKey("phrase1", "noequals"), "");
    EXPECT_EQ(ini.GetIniKey("other", "x"), "1");
    // "results" appears only inside the comment line, so it must not be found as a section.
    EXPECT_EQ(ini.GetIniKey("results", "x"), "") << "a comment is no section";
}

// One WriteIniKeys call replaces name( 0 ) in place, drops the pair whose value holds a line
// break, and adds count( 0 ) after the existing key.
TEST_F(IniFile, ASectionsKeysGoInOneRewriteLeavingOutWhatCannotComeBack) {
    Write("[juNum:1]\r\nname( 0 )=old\r\n");
    // The result is false because one of the three pairs was refused, but the other two are still
    // written.
    EXPECT_FALSE(ini.WriteIniKeys("juNum:1", {{"name( 0 )", "ann"}, {"bad", "two\nlines"}, {"count( 0 )", "2"}}));
    EXPECT_EQ(Read(), "[juNum:1]\r\nname( 0 )=ann\r\ncount( 0 )=2\r\n");

    // With the file gone and the only key refused for its '=', there is nothing to write, the
    // result is false and no file is created.
    std::filesystem::remove(ini.INIFileName());
    EXPECT_FALSE(ini.WriteIniKeys("juNum:2", {{"a=b", "x"}}));
    EXPECT_FALSE(std::filesystem::exists(ini.INIFileName())) << "nothing to write creates no file";
    EXPECT_TRUE(ini.WriteIniKeys("juNum:2", {{"a", "1"}, {"b", ""}}));
    EXPECT_EQ(ini.GetIniKey("juNum:2", "b"), "");
    EXPECT_EQ(ini.GetIniKey("juNum:2", "a"), "1");
}

// Section names match without regard to case, so "S1" writes into [s1]. Replacing "a" through "A"
// gives the line the new spelling. A new key goes after the section's last key and before its
// blank line. A new section is added at the end after a blank line.
TEST_F(IniFile, WritesCreateAndReplaceAndKeepTheRest) {
    Write("; keep me\r\n[s1]\r\na=1\r\n\r\n[s2]\r\nb=2\r\n");
    // The value is stored with its blanks; the read below trims them.
    ASSERT_TRUE(ini.WriteIniKey("S1", "c", "  three  "));
    ASSERT_TRUE(ini.WriteIniKey("s1", "A", "uno"));
    ASSERT_TRUE(ini.WriteIniKey("new", "k", "v"));
    EXPECT_EQ(Read(), "; keep me\r\n[s1]\r\nA=uno\r\nc=  three  \r\n\r\n[s2]\r\nb=2\r\n\r\n[new]\r\nk=v\r\n");
    EXPECT_EQ(ini.GetIniKey("s1", "c"), "three");
    // No sibling file named after the profile with ".tmp" added is left behind by the writes.
    EXPECT_FALSE(std::filesystem::exists(ini.INIFileName() + ".tmp"));
}

// Through ProfileFile, deleting a section that is not there still reports true, while
// IniDocument::DelIniSec reports false in that case.
TEST_F(IniFile, DeletesKeysAndSections) {
    Write("[s1]\r\na=1\r\nb=2\r\n[s2]\r\nc=3\r\n");
    ASSERT_TRUE(ini.DelIniKey("s1", "a"));
    ASSERT_TRUE(ini.DelIniSec("S2"));
    EXPECT_EQ(Read(), "[s1]\r\nb=2\r\n");
    EXPECT_TRUE(ini.DelIniSec("absent"));
}

// The wide value is 'a' plus 600 two-byte characters, 1201 bytes. Cut to 1023 bytes it keeps 1 + 2
// × 511 = 1023 bytes: 'a' and 511 whole characters.
TEST_F(IniFile, LongValuesAreCutAt1023BytesWithoutSplittingACharacter) {
    ini.WriteIniKey("s", "long", std::string(2000, 'x'));
    EXPECT_EQ(ini.GetIniKey("s", "long"), std::string(1023, 'x'));
    std::string wide = "a";
    for (int i = 0; i < 600; ++i) wide += "萬";  // 1 + 1200 bytes in the file
    ini.WriteIniKey("s", "wide", wide);
    const std::string back = ini.GetIniKey("s", "wide");
    // The value read back is re-encoded to code page 936 to count the bytes it took in the file.
    EXPECT_EQ(protocol::Cp936().Encode(back).size(), 1023u);  // 'a' and 511 whole characters
}

// Callers pass UTF-8, while the file holds the code page 936 bytes of the header; a read decodes
// them back.
TEST_F(IniFile, TextIsCodePage936OnDisk) {
    ini.WriteIniKey("常用语", "1", "你好");
    const std::string bytes = Read();
    EXPECT_NE(bytes.find(protocol::Cp936().Encode("[常用语]")), std::string::npos);
    EXPECT_EQ(ini.GetIniKey("常用语", "1"), "你好");
}

// Each write is refused whole and the file stays byte for byte the same. Written as is, the first
// value would start a [Server] section, which the last check shows cannot be read.
TEST_F(IniFile, RefusesWhatALineCouldNotCarryBack) {
    Write("[web]\r\nsite=http://a\r\n");
    const std::string before = Read();
    EXPECT_FALSE(ini.WriteIniKey("web", "note", "x\r\n[Server]\r\nport=666"));
    EXPECT_FALSE(ini.WriteIniKey("web", "a=b", "1"));
    EXPECT_FALSE(ini.WriteIniKey("web", ";k", "1"));
    EXPECT_FALSE(ini.WriteIniKey("web", "[k", "1"));
    EXPECT_FALSE(ini.WriteIniKey("a]b", "k", "1"));
    EXPECT_FALSE(ini.WriteIniKey("web", "k", "smile \xF0\x9F\x98\x80"));  // no code page 936 code
    EXPECT_EQ(Read(), before);
    EXPECT_EQ(ini.GetIniKey("Server", "port"), "");
}

// The section name must read back whole even though one of its bytes equals ']'.
TEST_F(IniFile, NamesMatchWithoutTheirBlanksAndDoubleByteSectionNamesReadBack) {
    ASSERT_TRUE(ini.WriteIniKey("癩", "k", "v"));  // second byte 0x5D, the code of ']'
    EXPECT_EQ(ini.GetIniKey("癩", "k"), "v");
    ASSERT_TRUE(ini.WriteIniKey("web", "site", "x"));
    // Blanks around section and key names are ignored when looking them up.
    EXPECT_EQ(ini.GetIniKey(" web ", " site "), "x");
}

// The file holds two copies of a in [s] and a second [s] block; DelIniKey removes both lines of a,
// and DelIniSec removes both [s] blocks, leaving only [t].
TEST_F(IniFile, DeletingRemovesEveryCopy) {
    Write("[s]\r\na=1\r\na=2\r\n[t]\r\nb=1\r\n[s]\r\nc=3\r\n");
    ASSERT_TRUE(ini.DelIniKey("s", "a"));
    EXPECT_EQ(ini.GetIniKey("s", "a"), "");
    ASSERT_TRUE(ini.DelIniSec("s"));
    EXPECT_EQ(ini.GetIniKey("s", "c"), "");
    EXPECT_EQ(Read(), "[t]\r\nb=1\r\n");
}

TEST_F(IniFile, AWriteThatCannotHappenLeavesTheFileAlone) {
    Write("[s]\r\na=1\r\n");
    // With only owner read and execute on the directory, no file can be created or renamed in it,
    // so the write has to fail and leave a=1.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const bool wrote = ini.WriteIniKey("s", "a", "2");
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    // The rights are restored before the skip so the directory can still be cleaned up; root
    // ignores the directory's mode, so the write may have succeeded.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    EXPECT_FALSE(wrote);
    EXPECT_EQ(ini.GetIniKey("s", "a"), "1");
}

// Runs `write` where the file cannot be read: as an unprivileged user in a child process
// when the test runs as root (root reads any file), else with the file's read right taken away.
bool WriteWhereTheFileCannotBeRead(const std::filesystem::path& dir, const std::string& file,
                                   const std::function<bool()>& write) {
    namespace fs = std::filesystem;
    // Without root, taking every right off the file is enough to make it unreadable; read and
    // write are restored afterwards so the test can check the contents.
    if (::geteuid() != 0) {
        fs::permissions(file, fs::perms::none);
        const bool wrote = write();
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        return wrote;
    }
    // As root the file keeps owner-only read and write, so the unprivileged child cannot read it,
    // while the directory is opened to all.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(dir, fs::perms::all);  // the child may put its new file beside the old one
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        // The group is set first, because once the user id is dropped the process may no longer
        // change its group. Exit code 2 means the drop failed, 1 that write returned true, 0 that
        // it returned false.
        const bool dropped = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
        ::_exit(!dropped ? 2 : write() ? 1 : 0);
    }
    // waitpid blocks until the child exits, so the directory's rights are restored only after the
    // child is done with it.
    int status = 0;
    ::waitpid(child, &status, 0);
    fs::permissions(dir, fs::perms::owner_all);
    // Code 2 reports a failed setup rather than a result of the write, so it is flagged on its
    // own.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "could not become an unprivileged user";
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

// If a write replaced a file it could not read, [other] would be lost along with the old value of
// a.
TEST_F(IniFile, AFileThatCannotBeReadIsNotReplacedByAWrite) {
    const std::string contents = "[s]\r\na=1\r\n[other]\r\nb=2\r\n";
    Write(contents);
    EXPECT_FALSE(WriteWhereTheFileCannotBeRead(dir, ini.INIFileName(), [&] { return ini.WriteIniKey("s", "a", "2"); }));
    EXPECT_EQ(Read(), contents) << "the sections the write could not see are still there";
}

// The rules without a file: what the reader keeps of any text and how it writes it out.
TEST(IniDocument, KeepsEveryLineAndEndsEachWithCrLf) {
    using namespace std::string_literals;
    protocol::Cp936 cp;
    // The std::string literal keeps the embedded NUL. The text mixes LF and CRLF ends, a line
    // ending in a lone CR before CRLF, an empty line, and a last line with no end.
    IniDocument doc(cp, "; note\n[s]\r\nk = v \r\nodd\0line\r\r\n\n[t]\nx=1"s);
    EXPECT_EQ(doc.GetIniKey("S", "K"), "v");
    // Every line comes out ending in CRLF, including the last. The stray CR and the NUL stay
    // inside their lines, and the empty line becomes a bare CRLF.
    EXPECT_EQ(doc.Serialise(), "; note\r\n[s]\r\nk = v \r\nodd\0line\r\r\n\r\n[t]\r\nx=1\r\n"s);
    const std::string before = doc.Serialise();
    // Deleting a key or section that is not there returns false and leaves the text unchanged.
    EXPECT_FALSE(doc.DelIniKey("s", "absent"));
    EXPECT_FALSE(doc.DelIniSec("absent"));
    EXPECT_EQ(doc.Serialise(), before) << "removing what is not there changes nothing";
    // The result counts the pairs written: 1, since "bad=key" is refused.
    EXPECT_EQ(doc.WriteIniKeys("t", {{"y", "2"}, {"bad=key", "3"}}), 1u);
    EXPECT_EQ(IniDocument(cp, doc.Serialise()).GetIniKey("t", "y"), "2");
    // Empty text serialises to nothing; no CRLF is added.
    EXPECT_EQ(IniDocument(cp, "").Serialise(), "");
}

// Many keys in one write, as the results of a hand are saved: each goes where a write of
// its own would put it, and a key named twice ends with the later value.
TEST(IniDocument, OneWriteOfManyKeysPlacesEachAsASeparateWriteWould) {
    protocol::Cp936 cp;
    // "a" and "A" name the same key, so together they must end as one line with the later value 3.
    const std::vector<std::pair<std::string, std::string>> keys{{"a", "1"}, {"n", "2"}, {"A", "3"}, {"m", "4"}};
    // The three starting texts: [s] already holding a, only [t], and nothing at all.
    for (const std::string text : {"[s]\r\na=0\r\n\r\n[t]\r\nx=1\r\n", "[t]\r\nx=1\r\n", ""}) {
        IniDocument together(cp, text);
        IniDocument apart(cp, text);
        EXPECT_EQ(together.WriteIniKeys("s", keys), keys.size());
        for (const auto& entry : keys) ASSERT_EQ(apart.WriteIniKeys("s", {entry}), 1u);
        EXPECT_EQ(together.Serialise(), apart.Serialise()) << text;
        EXPECT_EQ(together.GetIniKey("s", "a"), "3") << text;
        EXPECT_EQ(together.GetIniKey("t", "x"), text.empty() ? "" : "1") << text;
    }
    IniDocument doc(cp, "[s]\r\na=0\r\n\r\n[t]\r\nx=1\r\n");
    doc.WriteIniKeys("s", keys);
    // Traced: a=0 becomes a=1 and then A=3 on the same line, and n and m are added after it in
    // order, before the blank line that leads to [t].
    EXPECT_EQ(doc.Serialise(), "[s]\r\nA=3\r\nn=2\r\nm=4\r\n\r\n[t]\r\nx=1\r\n");
}

// Many keys of a section in one pass give what one read a key gives: the first copy of a
// key, names without their case or blanks, "" for what is not there.
TEST(IniDocument, ManyKeysAtOnceReadAsOneAtATime) {
    protocol::Cp936 cp;
    // The text is encoded to code page 936 first, as a document holds the bytes of the file.
    const IniDocument doc(cp, *cp.EncodeAll("[s]\r\nA = 1\r\nb=\"  2  \"\r\na=second copy\r\n名字=三\r\n[t]\r\nc=3\r\n[S]\r\nd=4\r\n"));
    const std::vector<std::string> keys{"a", " B ", "c", "名字", "d", "A", "missing", ""};
    // "S " checks that blanks and case in the section name are ignored too; "absent" checks that
    // every key reads "".
    for (const char* section : {"s", "S ", "t", "absent"}) {
        std::vector<std::string> one;
        for (const auto& key : keys) one.push_back(doc.GetIniKey(section, key));
        EXPECT_EQ(doc.GetIniKeys(section, keys), one) << section;
    }
    // Traced for [s]: "a" and "A" give the first copy "1"; " B " gives "2" once the quotes and
    // then the blanks go; "c" is only in [t]; "d" is only in the second [S] block, so only the
    // first matching section is searched; "" matches nothing.
    EXPECT_EQ(doc.GetIniKeys("s", keys), (std::vector<std::string>{"1", "2", "", "三", "", "1", "", ""}));
    // With no file at all, one "" comes back for each key asked.
    ProfileFile none;
    none.SetINIFileName((std::filesystem::path(::testing::TempDir()) / "no-such.ini").string());
    EXPECT_EQ(none.GetIniKeys("s", keys), std::vector<std::string>(keys.size()));
}

}  // namespace
}  // namespace zindle::media
