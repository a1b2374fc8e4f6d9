/*
 * Works out where the common and per-user settings files lie, from the framework's properties
 * options or under a redirect folder. It also checks the folders and files there by owner, type
 * and write bits, read with lstat so that links are judged as links. getCommonFile and getUserFile
 * feed every other method, and each check re-derives the paths, so a ScopedRedirect changes them
 * all at once. The create methods make folders through OwnFolder.
 */
#include "core/files/SettingsLocation.h"
#include "core/base/OwnFolder.h"
#include <sys/stat.h>
#include <unistd.h>

namespace NsZ9m
{

// A default File means no redirect. ScopedRedirect sets it through ScopedOverride.
static juce::File& redirectFolder()
{
    static juce::File folder;
    return folder;
}

juce::PropertiesFile::Options SettingsLocation::getOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Z9M";
    options.filenameSuffix = ".conf";
    options.folderName = "VorlixSound/Z9M";
    options.commonToAllUsers = true;
    // This is the compressed binary form that the settings store reads and writes.
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    return options;
}

// Under a redirect the file sits at base/common or base/user, then folderName, then
// applicationName with the suffix as its extension.
juce::File SettingsLocation::fileUnder (const juce::File& base, bool common)
{
    auto options = getOptions();

    return base.getChildFile (common ? "common" : "user")
               .getChildFile (options.folderName)
               .getChildFile (options.applicationName)
               .withFileExtension (options.filenameSuffix);
}

juce::File SettingsLocation::getCommonFile()
{
    if (redirectFolder() != juce::File())
        return fileUnder (redirectFolder(), true);

    return getOptions().getDefaultFile();
}

juce::File SettingsLocation::getUserFile()
{
    if (redirectFolder() != juce::File())
        return fileUnder (redirectFolder(), false);

    auto options = getOptions();
    // These are the same options with the per-user folder, so both files share a name and differ
    // only in base folder.
    options.commonToAllUsers = false;
    return options.getDefaultFile();
}

juce::File SettingsLocation::makerFolderOf (const juce::File& settingsFile)
{
    // The settings file lies in folderName ("VorlixSound/Z9M"): the maker's
    // folder is its first part.
    const auto depth = juce::StringArray::fromTokens (getOptions().folderName, "/", {}).size();
    auto folder = settingsFile.getParentDirectory();

    for (int i = 1; i < depth; ++i)
        folder = folder.getParentDirectory();

    return folder;
}

juce::File SettingsLocation::getCommonFolder()
{
    return makerFolderOf (getCommonFile());
}

juce::File SettingsLocation::getUserFolder()
{
    return makerFolderOf (getUserFile());
}

namespace
{
    /** Whose files the running user may take settings from: his own and
        root's (for root, its own alone). */
    bool isUserOrRoot (uid_t owner)
    {
        // geteuid is the effective user. For root both tests are the same, which gives "its own
        // alone".
        return owner == geteuid() || owner == 0;
    }

    /** Why what is at that name may not hold or lead to the settings of all
        users, or an empty text when it may (or when nothing is there). */
    juce::String whyNotTrusted (const juce::File& item, bool isFolder)
    {
        struct stat info {};

        // lstat does not follow a link. Nothing at the name gives an empty reason, so a missing
        // folder or file passes.
        if (lstat (item.getFullPathName().toRawUTF8(), &info) != 0)
            return {};

        if (S_ISLNK (info.st_mode))
            return "it is a symbolic link";

        if (! isUserOrRoot (info.st_uid))
            return "another user owns it";

        if (isFolder && ! S_ISDIR (info.st_mode))
            return "it is not a folder";

        // Only group or other write bits count; owner bits and read bits do not.
        if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            return isFolder ? "others may write in it" : "others may write it";

        return {};
    }
}

juce::Result SettingsLocation::checkCommonPlace()
{
    const auto alone = geteuid() == 0 ? juce::String ("root's alone") : juce::String ("root's or yours alone");

    // The outer folder is checked before the inner one, and the first one that fails is reported.
    for (const auto& folder : { getCommonFolder(), getCommonFile().getParentDirectory() })
    {
        const auto why = whyNotTrusted (folder, true);

        if (why.isNotEmpty())
            return juce::Result::fail ("The shared folder " + folder.getFullPathName() + " is not " + alone + " (" + why + ")");
    }

    const auto why = whyNotTrusted (getCommonFile(), false);

    if (why.isNotEmpty())
        return juce::Result::fail ("The shared settings file " + getCommonFile().getFullPathName() + " is not " + alone + " (" + why + ")");

    return juce::Result::ok();
}

juce::Result SettingsLocation::secureUserPlace()
{
    for (const auto& folder : { getUserFolder(), getUserFile().getParentDirectory() })
    {
        const auto path = folder.getFullPathName();
        struct stat info {};

        // The folders run from the outer one inward, so a missing one means the next, which lies
        // in it, is missing too.
        if (lstat (path.toRawUTF8(), &info) != 0)
            break;   // nothing there, nor below it

        juce::String why;

        if (S_ISLNK (info.st_mode))
        {
            // Judged by where it leads; a link that leads nowhere, or to no
            // folder, is left to the save, which cannot make a folder there.
            struct stat target {};

            // The link's own owner comes from lstat. Its target comes from stat, which follows the
            // link.
            if (! isUserOrRoot (info.st_uid))
                why = "it is a link of another user's";
            else if (stat (path.toRawUTF8(), &target) != 0 || ! S_ISDIR (target.st_mode))
                continue;
            else if (target.st_uid != geteuid())
                why = "it is a link to a folder of another user's";
            else if ((target.st_mode & (S_IWGRP | S_IWOTH)) != 0)
                why = "it is a link to a folder that others may write in";
        }
        else if (S_ISDIR (info.st_mode))
        {
            // A real folder must be the user's own. When tighten returns false, that is reported
            // as others being able to write in it. Anything else at the name gets no reason and
            // the loop goes on.
            if (info.st_uid != geteuid())
                why = "another user owns it";
            else if (! OwnFolder::tighten (folder))
                why = "others may write in it";
        }

        if (why.isNotEmpty())
            return juce::Result::fail ("The folder " + path + " is not yours alone (" + why + ")");
    }

    return juce::Result::ok();
}

bool SettingsLocation::isCommonPlaceOwn()
{
    // Both folders must pass checkCommonPlace and OwnFolder::isOwn before the file itself is
    // looked at.
    if (checkCommonPlace().failed()
         || ! OwnFolder::isOwn (getCommonFolder()) || ! OwnFolder::isOwn (getCommonFile().getParentDirectory()))
        return false;

    struct stat info {};
    // A missing file counts as own. One that exists must be the effective user's, not root's.
    return lstat (getCommonFile().getFullPathName().toRawUTF8(), &info) != 0 || info.st_uid == geteuid();
}

bool SettingsLocation::mayReadUserFile()
{
    struct stat info {};
    // The owner here is that of whatever lstat finds, a link included, not the file it leads to.
    return lstat (getUserFile().getFullPathName().toRawUTF8(), &info) != 0 || isUserOrRoot (info.st_uid);
}

bool SettingsLocation::createCommonFolders()
{
    return OwnFolder::create (getCommonFile().getParentDirectory(), 0755);
}

bool SettingsLocation::createUserFolders()
{
    const auto folder = getUserFile().getParentDirectory();

    if (! OwnFolder::create (folder, 0755))
        return false;

    // tighten's results are ignored: the result depends only on create.
    OwnFolder::tighten (getUserFolder());
    OwnFolder::tighten (folder);
    return true;
}

SettingsLocation::ScopedRedirect::ScopedRedirect (const juce::File& folder)
    : ScopedOverride (redirectFolder(), folder)
{
    // The redirect needs a real folder path to put the files under.
    jassert (folder != juce::File());
}

} // namespace NsZ9m
