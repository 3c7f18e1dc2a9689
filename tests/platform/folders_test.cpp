/*
 * Checks where the program puts its documents, settings and cache folders, how it reads the
 * documents entry of a user-dirs file, and how it finds its own executable's folder. The tests
 * that look up per-user folders point HOME at a scratch folder and set or unset the XDG variables
 * before the first call, so that the expected paths can be built from known roots. Documents and
 * cache folders are expected to exist after the call, while the settings folder is only named. The
 * parser is given its text and home directly, and the last test moves the process's working folder
 * and puts it back.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/platform/scoped_environment.h"

namespace fs = std::filesystem;
using namespace tavrin::platform;
using tavrin::platform::testing::ScopedEnvironment;
using tavrin::platform::testing::ScratchFolder;

TEST(Folders, DocumentsFolderUnderHomeWithoutXdgVariables) {
    ScratchFolder home("tavrin_home_documents");
    ScopedEnvironment environment;
    environment.Set("HOME", home.Path().string());
    environment.Unset("XDG_CONFIG_HOME");
    environment.Unset("XDG_DOCUMENTS_DIR");
    const fs::path reports = DocumentsFolder("Reports");
    EXPECT_EQ(reports, home.Path() / "Documents" / "Tavrin OVL" / "Reports");
    EXPECT_TRUE(fs::is_directory(reports));
}

TEST(Folders, DocumentsFolderCreatesOnceAndNamesTheAppFolder) {
    ScratchFolder home("tavrin_home");
    ScopedEnvironment environment;
    environment.Set("HOME", home.Path().string());
    environment.Unset("XDG_CONFIG_HOME");
    const fs::path app = home.Path() / "Documents" / "Tavrin OVL";
    struct Case { const char* name; const char* subfolder; fs::path expected; };
    // Null and empty both mean the app folder itself, with no extra path component. The first row
    // finds no Documents folder in the fresh home, so the parents have to be created too; the
    // later rows find the app folder already there and must still succeed.
    const Case kCases[] = {
        {"null name", nullptr, app},
        {"empty name", "", app},
        {"named sub-folder", "Validation Reports", app / "Validation Reports"},
        {"non-ASCII name", "Berichte \xC3\xBC\xE6\x97\xA5", app / "Berichte \xC3\xBC\xE6\x97\xA5"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(DocumentsFolder(c.subfolder), c.expected) << c.name;
        EXPECT_TRUE(fs::is_directory(c.expected)) << c.name;
    }
    // Asking again returns the same path and leaves what is inside alone.
    ASSERT_EQ(DocumentsFolder("Reports"), app / "Reports");
    // The temporary stream is closed at the end of this statement, so the file is on disk before
    // the folder is asked for again.
    std::ofstream(app / "Reports" / "keep.html", std::ios::binary) << "x";
    EXPECT_EQ(DocumentsFolder("Reports"), app / "Reports");
    EXPECT_TRUE(fs::exists(app / "Reports" / "keep.html"));
}

TEST(Folders, DocumentsFolderFollowsUserDirsFile) {
    ScratchFolder home("tavrin_home_xdg");
    ScopedEnvironment environment;
    environment.Set("HOME", home.Path().string());
    environment.Unset("XDG_CONFIG_HOME");
    // An ofstream creates no folders: without this one the write below would fail silently and
    // there would be no user-dirs file to follow.
    fs::create_directories(home.Path() / ".config");
    std::ofstream(home.Path() / ".config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                                  "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                                  "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    EXPECT_EQ(DocumentsFolder("Runs"), home.Path() / "Dokumente" / "Tavrin OVL" / "Runs");

    // $XDG_CONFIG_HOME moves both the user-dirs file and the settings folder.
    const fs::path config = home.Path() / "cfg";
    fs::create_directories(config);
    // The earlier file under .config still names Dokumente, so getting Papers shows that the file
    // under $XDG_CONFIG_HOME is the one read. This entry is an absolute path, where the first used
    // $HOME.
    std::ofstream(config / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << (home.Path() / "Papers").string() << "\"\n";
    environment.Set("XDG_CONFIG_HOME", config.string());
    EXPECT_EQ(DocumentsFolder(nullptr), home.Path() / "Papers" / "Tavrin OVL");
    EXPECT_EQ(AppDataFolder(), config / "Tavrin OVL");
    EXPECT_FALSE(fs::exists(config / "Tavrin OVL")) << "named, not made: the settings' first save makes it";
}

TEST(Folders, AppDataFolderDefaultsToDotConfig) {
    ScratchFolder home("tavrin_home_config");
    ScratchFolder elsewhere("tavrin_config_elsewhere");
    ScopedEnvironment environment;
    environment.Set("HOME", home.Path().string());
    struct Case { const char* name; const char* configHome; fs::path expected; };
    // Keeps the characters alive for the whole test, since the table row holds only the pointer
    // from c_str().
    const std::string absolute = elsewhere.Path().string();
    const Case kCases[] = {
        {"unset", nullptr, home.Path() / ".config" / "Tavrin OVL"},
        {"relative value is ignored", "relative/config", home.Path() / ".config" / "Tavrin OVL"},
        {"absolute value", absolute.c_str(), elsewhere.Path() / "Tavrin OVL"},
    };
    for (const Case& c : kCases) {
        if (c.configHome) environment.Set("XDG_CONFIG_HOME", c.configHome);
        else environment.Unset("XDG_CONFIG_HOME");
        EXPECT_EQ(AppDataFolder(), c.expected) << c.name;
        EXPECT_FALSE(fs::exists(c.expected)) << c.name << ": named, not made";
    }
}

TEST(Folders, CacheFolderDefaultsToDotCache) {
    ScratchFolder home("tavrin_home_cache");
    ScratchFolder elsewhere("tavrin_cache_elsewhere");
    ScopedEnvironment environment;
    environment.Set("HOME", home.Path().string());
    struct Case { const char* name; const char* cacheHome; fs::path expected; };
    const std::string absolute = elsewhere.Path().string();
    const Case kCases[] = {
        {"unset", nullptr, home.Path() / ".cache" / "Tavrin OVL"},
        {"relative value is ignored", "relative/cache", home.Path() / ".cache" / "Tavrin OVL"},
        {"absolute value", absolute.c_str(), elsewhere.Path() / "Tavrin OVL"},
    };
    for (const Case& c : kCases) {
        if (c.cacheHome) environment.Set("XDG_CACHE_HOME", c.cacheHome);
        else environment.Unset("XDG_CACHE_HOME");
        EXPECT_EQ(CacheFolder(), c.expected) << c.name;
        // Unlike the settings folder, the cache folder must exist once its path has been returned.
        EXPECT_TRUE(fs::is_directory(c.expected)) << c.name;
    }
}

TEST(Folders, ParseUserDirsDocuments) {
    const fs::path home = "/home/eng";
    struct Case { const char* name; const char* text; fs::path expected; };
    // An empty expected path means no usable entry was found. Paths compare component by
    // component, so "/data/docs/" and "/data/docs" differ: the trailing slash has to be dropped,
    // as it does when "$HOME/" becomes "/home/eng". The row with spaces around the equals sign
    // also has no final newline.
    const Case kCases[] = {
        {"relative to home", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", "/home/eng/Documents"},
        {"absolute", "XDG_DOCUMENTS_DIR=\"/data/docs/\"\n", "/data/docs"},
        {"spaces and non-ASCII", "  XDG_DOCUMENTS_DIR = \"$HOME/Mes documents \xC3\xA9\"", "/home/eng/Mes documents \xC3\xA9"},
        {"home itself", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "/home/eng"},
        {"last line wins", "XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"\n", "/home/eng/b"},
        {"other folders only", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", ""},
        {"commented out", "# XDG_DOCUMENTS_DIR=\"$HOME/x\"\n", ""},
        {"unquoted", "XDG_DOCUMENTS_DIR=$HOME/x\n", ""},
        {"relative path", "XDG_DOCUMENTS_DIR=\"docs\"\n", ""},
        {"empty file", "", ""},
    };
    for (const Case& c : kCases) EXPECT_EQ(ParseUserDirsDocuments(c.text, home), c.expected) << c.name;
}

TEST(Folders, ExecutableFolderAndWorkingFolder) {
    const fs::path folder = ExecutableFolder();
    // Holds only while the test program is built under the name test_platform.
    EXPECT_TRUE(fs::exists(folder / "test_platform")) << folder;
    EXPECT_NE(folder.string().back(), '/');
    const fs::path before = fs::current_path();
    SetWorkingFolderToExecutable();
    EXPECT_EQ(fs::current_path(), folder);
    EXPECT_EQ(StartFolder(), before);  // where the engineer started stays known after the move
    // The working folder belongs to the whole process, so later tests would otherwise resolve
    // relative paths from the executable's folder. The checks above are EXPECTs, which let the
    // test reach this line even when one fails.
    fs::current_path(before);
}
