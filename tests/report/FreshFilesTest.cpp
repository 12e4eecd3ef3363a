// A file opened afresh over an earlier run's holds only what was written now, whatever stood
// there: a regular file is replaced with its permissions kept, while a second name of it and a
// symbolic link's target are truncated in place as before.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "CFreshFiles.h"
#include "QelhostProcess.h"

namespace fs = std::filesystem;

namespace {

void WriteText(const fs::path& path, const std::string& text)
{
    std::FILE* const file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

void WriteAfresh(CFreshFiles& fresh, const fs::path& path, const std::string& text)
{
    std::FILE* const file = fresh.Open(path.string());
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

TEST(FreshFilesTest, AnEarlierFileGivesWayToTheNewOne)
{
    const CScratchFolder folder;
    const fs::path plain = folder.Path() / "plain.jsonl";
    const fs::path linked = folder.Path() / "linked.jsonl";
    const fs::path otherName = folder.Path() / "other-name";
    const fs::path target = folder.Path() / "target";
    const fs::path symlink = folder.Path() / "symlink.jsonl";
    const std::string old(100000, 'o');
    WriteText(plain, old);
    fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    WriteText(linked, old);
    fs::create_hard_link(linked, otherName);
    WriteText(target, old);
    fs::create_symlink(target, symlink);
    {
        CFreshFiles fresh;
        WriteAfresh(fresh, plain, "new\n");
        WriteAfresh(fresh, linked, "new\n");
        WriteAfresh(fresh, symlink, "new\n");
        WriteAfresh(fresh, folder.Path() / "none-before.jsonl", "new\n");
        fresh.Release();
    }
    for (const fs::path& path : {plain, linked, otherName, target, symlink, folder.Path() / "none-before.jsonl"})
        EXPECT_EQ(ReadFile(path), "new\n") << path;
    EXPECT_EQ(fs::status(plain).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(fs::is_symlink(symlink));
    EXPECT_EQ(fs::hard_link_count(linked), 2u);
}

} // namespace
