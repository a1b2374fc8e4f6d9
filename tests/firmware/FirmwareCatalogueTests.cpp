/*
 * Checks the firmware catalogue helpers on fixed texts first: reading versions, picking the latest
 * entry, turning catalogue paths into file names, parsing and filtering a catalogue, and comparing
 * a unit's version with it. The later tests use FirmwareServerTest, whose ScopedBaseAddress points
 * the firmware server at a LocalHttpServer for the length of each test. Against that server they
 * cover fetching with its retries and redirects, downloading into a folder, and the time and size
 * bounds of httpGet. Each fetch starts from an empty tree, so a result never mixes with the one
 * before it.
 */
#include "tests/firmware/FirmwareTestSupport.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TempFolder.h"
#include "firmware/FirmwareCatalogue.h"
#include <cstdlib>

using namespace vorlix;

namespace
{
    // The product whose entries these tests keep; the catalogue entries below use it as their pid.
    constexpr int pad16 = z9test::midiBootloaderProduct;

    // Builds one catalogue element with the four attributes the reader looks at. The values are
    // concatenated as given, so a test can put any text, even a path that leaves its folder, into
    // an attribute.
    juce::String entry (int pid, const juce::String& name, const juce::String& version, const juce::String& fw)
    {
        return "  <firmware pid=\"" + juce::String (pid) + "\" name=\"" + name + "\" version=\"" + version
             + "\" fw=\"" + fw + "\"/>\n";
    }

    // Wraps entries in an XML declaration and the firmwares root element, as a served catalogue
    // has them.
    juce::String catalogue (const juce::String& entries)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<firmwares>\n" + entries + "</firmwares>\n";
    }

    // One entry of product 2055 ahead of two entries of pad16. Filtering for pad16 must drop the
    // first entry and keep the other two in their order.
    const juce::String padEntries = entry (2055, "Z9-M", "1.07", "z9/z9_m_1.07.bin")
                                  + entry (pad16, "Pad16", "1.05", "pad/pad_fw_1.05.bin")
                                  + entry (pad16, "Pad16", "1.06", "pad/pad_fw_1.06.bin");
    const juce::String padCatalogue = catalogue (padEntries);

    // Lists the fw attribute of each child in tree order, so one comparison checks both which
    // entries were kept and their order.
    juce::StringArray fwOf (const juce::ValueTree& tree)
    {
        juce::StringArray list;

        for (const auto& e : tree)
            list.add (e["fw"].toString());

        return list;
    }
}

//==============================================================================
TEST (FirmwareCatalogueTexts, VersionsReadOneDigitAndUpToThreeAfterThePoint)
{
    // Only the digit just before the point is read, plus at most three digits after it. So "12.5"
    // gives 2.5, "1.23456" gives 1.234, and ".5" or text with no point gives 0.
    const std::pair<const char*, float> cases[] = {
        { "1.05", 1.05f }, { "VORLIX Pad16 V1.05", 1.05f }, { "pad/pad_fw_1.06.bin", 1.06f },
        { "1.10", 1.1f }, { "12.5", 2.5f }, { "1.23456", 1.234f },
        { ".5", 0.0f }, { "no point", 0.0f }, { "", 0.0f },
    };

    for (auto& [text, version] : cases)
        EXPECT_FLOAT_EQ (versionFromText (text), version) << text;

    // The value is numeric, so "1.10" (1.1) is lower than "1.9" (1.9) even though it sorts after
    // it as text.
    EXPECT_LT (versionFromText ("1.10"), versionFromText ("1.9"));

    juce::ValueTree firmwares ("firmwares");
    // A tree with no entries gives an empty path.
    EXPECT_EQ (latestFirmwarePath (firmwares), "");

    // "1.07" and "1.070" both read as 1.07, which ties them for the highest version; "0.9" is
    // lower than all the others.
    for (auto [version, fw] : { std::pair { "1.05", "a.bin" }, { "1.07", "b.bin" }, { "1.070", "c.bin" }, { "0.9", "d.bin" } })
        firmwares.appendChild (juce::ValueTree ("firmware", { { "version", version }, { "fw", fw } }), nullptr);

    EXPECT_EQ (latestFirmwarePath (firmwares), "b.bin");   // the first of the two highest
}

TEST (FirmwareCatalogueTexts, HostileFirmwarePathsGiveNoFileName)
{
    // Only the last part of a forward-slash path comes back, and only when it ends in ".bin" (in
    // any case) and has a stem before it. Dot parts, backslashes, a drive colon, a scheme, control
    // characters and other endings all give an empty name, and an empty name means the path is
    // refused.
    const std::pair<const char*, const char*> cases[] = {
        { "pad/pad_fw_1.06.bin", "pad_fw_1.06.bin" },
        { "PAD_FW_1.BIN", "PAD_FW_1.BIN" },
        { "", "" }, { ".", "" }, { "..", "" }, { "pad/", "" }, { ".bin", "" },
        { "../pad_fw_1.bin", "" }, { "pad/../../pad_fw_1.bin", "" }, { "./pad_fw_1.bin", "" },
        { "pad\\pad_fw_1.bin", "" }, { "c:pad_fw_1.bin", "" }, { "http://elsewhere/pad_fw_1.bin", "" },
        { "pad_fw_1.bin\n", "" }, { "pad\x01_fw.bin", "" }, { "pad_fw_1.exe", "" }, { "pad_fw_1.bin.exe", "" },
    };

    // The path is shown quoted, so an empty path or a trailing newline can be seen in a failure
    // message.
    for (auto& [fw, name] : cases)
        EXPECT_EQ (firmwareFileNameFromPath (fw), juce::String (name)) << juce::String (fw).quoted();

    // A name is matched against the product as well: the boot file of the same product and the
    // Z9-M file are refused for pad16, and the Z9-M file is accepted for 2055.
    EXPECT_TRUE (isFirmwareFileNameOfProduct ("pad_fw_1.06.bin", pad16));
    EXPECT_FALSE (isFirmwareFileNameOfProduct ("pad_fw_boot_1.bin", pad16));
    EXPECT_FALSE (isFirmwareFileNameOfProduct ("z9_m_1.07.bin", pad16));
    EXPECT_TRUE (isFirmwareFileNameOfProduct ("z9_m_1.07.bin", 2055));
}

TEST (FirmwareCatalogueTexts, CatalogueKeepsOnlyUsableEntriesOfTheProduct)
{
    // The reader takes a byte buffer and its length, so the text is passed as raw UTF-8 with its
    // length in bytes.
    auto read = [] (const juce::String& text, int pid, juce::ValueTree& tree)
    {
        return readFirmwareCatalogue (text.toRawUTF8(), text.getNumBytesAsUTF8(), pid, tree);
    };

    juce::ValueTree tree ("firmwares");
    // The extra pad16 entry has a path that climbs out of its folder, so it gives no file name and
    // is dropped along with the 2055 entry. Only the two usable pad16 entries are left.
    ASSERT_TRUE (read (catalogue (padEntries + entry (pad16, "Evil", "9.99", "../../etc/pad_fw_9.bin")), pad16, tree).wasOk());
    EXPECT_EQ (fwOf (tree), juce::StringArray ({ "pad/pad_fw_1.05.bin", "pad/pad_fw_1.06.bin" }));
    EXPECT_EQ (tree.getChild (0)["name"].toString(), "Pad16");

    // Broken XML, text that is not XML, a DOCTYPE that declares an entity, and empty text are all
    // read errors. Well-formed catalogues with no entry of the product, including one whose entry
    // has no pid, give the no-match text instead.
    const std::pair<juce::String, const char*> failures[] = {
        { "<firmwares><firmware pid=\"2017\"", "Could not read server response" },
        { "not xml at all", "Could not read server response" },
        { "<!DOCTYPE x [<!ENTITY e \"pad_fw_1.bin\">]><firmwares/>", "Could not read server response" },
        { "", "Could not read server response" },
        { catalogue (entry (2055, "Z9-M", "1.07", "z9_m_1.07.bin")), "No firmware matches in the server, please try again manually!" },
        { catalogue ("<firmware name=\"no pid\" fw=\"pad_fw_1.bin\"/>"), "No firmware matches in the server, please try again manually!" },
    };

    for (auto& [text, message] : failures)
    {
        // The tree starts with one marker child. It must still hold only that child after each
        // failure, which shows that a failed read leaves the caller's tree alone.
        juce::ValueTree kept ("firmwares");
        kept.appendChild (juce::ValueTree ("old"), nullptr);

        EXPECT_EQ (read (text, pad16, kept).getErrorMessage(), message) << text;
        EXPECT_EQ (kept.getNumChildren(), 1);   // left as it was
    }
}

TEST (FirmwareCatalogueTexts, VersionCheckDecidesTheChooser)
{
    // The tree named one holds a single 1.06 entry; the tree named two holds 1.05 followed by
    // 1.06.
    juce::ValueTree one ("firmwares"), two ("firmwares");
    one.appendChild (juce::ValueTree ("firmware", { { "name", "Pad16" }, { "version", "1.06" }, { "fw", "pad_fw_1.06.bin" } }), nullptr);
    two.appendChild (juce::ValueTree ("firmware", { { "name", "Pad16" }, { "version", "1.05" }, { "fw", "pad_fw_1.05.bin" } }), nullptr);
    two.appendChild (juce::ValueTree ("firmware", { { "name", "Pad16" }, { "version", "1.06" }, { "fw", "pad_fw_1.06.bin" } }), nullptr);

    // Older than the single entry: its name in the status, the chooser opens.
    auto older = compareWithCatalogue ("VORLIX Pad16 V1.05", one);
    EXPECT_TRUE (older.offerChooser);
    EXPECT_FALSE (older.newerVersion);
    // The status text is built from the entry's name and version followed by the download wording.
    EXPECT_EQ (older.statusText, "Pad16 1.06 firmware is being downloaded here...");

    // As new as the first of two, with a newer second: the chooser waits for the user.
    auto newer = compareWithCatalogue ("VORLIX Pad16 V1.05", two);
    EXPECT_TRUE (newer.offerChooser);
    // The unit's 1.05 equals the first entry while the second entry is higher, so newerVersion is
    // set and the chooser is offered.
    EXPECT_TRUE (newer.newerVersion);

    // The unit matches the highest of the two entries, so no chooser is offered and only the
    // up-to-date message is given.
    auto upToDate = compareWithCatalogue ("VORLIX Pad16 V1.06", two);
    EXPECT_FALSE (upToDate.offerChooser);
    EXPECT_EQ (upToDate.message, "Your device is up-to-date.");

    // With a single entry equal to the unit, the chooser is still offered next to the up-to-date
    // message, unlike in the two-entry case.
    auto single = compareWithCatalogue ("VORLIX Pad16 V1.06", one);
    EXPECT_TRUE (single.offerChooser);
    EXPECT_EQ (single.message, "Your device is up-to-date.");

    // A port name without a version counts as older than anything.
    EXPECT_TRUE (compareWithCatalogue ("VORLIX Pad16", one).statusText.isNotEmpty());
}

// The variable is set to a local address to show it has no effect on the server address. Its
// earlier value is kept so it can be put back at the end and other tests see an unchanged
// environment.
TEST (FirmwareServerAddress, TheProgramAlwaysUsesTheMakersServer)
{
    // No setting of the process moves it: the program reads no environment.
    const auto previous = juce::SystemStats::getEnvironmentVariable ("Z9_FIRMWARE_SERVER", {});
    ::setenv ("Z9_FIRMWARE_SERVER", "http://127.0.0.1:9/", 1);

    EXPECT_EQ (FirmwareServer::getBaseAddress(), juce::String (FirmwareServer::defaultBaseAddress));
    EXPECT_EQ (FirmwareServer::getBaseAddress(), "http://firmware.vorlix.com/");

    {
        // The override lasts only while this object exists, and a trailing slash is added to an
        // address that lacks one.
        FirmwareServer::ScopedBaseAddress test ("http://127.0.0.1:9");
        EXPECT_EQ (FirmwareServer::getBaseAddress(), "http://127.0.0.1:9/");
    }

    // Leaving the scope brings the default address back.
    EXPECT_EQ (FirmwareServer::getBaseAddress(), "http://firmware.vorlix.com/");

    // A variable that was empty before is removed rather than set to empty.
    if (previous.isEmpty())
        ::unsetenv ("Z9_FIRMWARE_SERVER");
    else
        ::setenv ("Z9_FIRMWARE_SERVER", previous.toRawUTF8(), 1);
}

//==============================================================================
class FirmwareServerTest : public z9test::FirmwareFixture
{
protected:
    // Replaces the tree with a fresh empty one before each fetch, so each check sees only that
    // call's result. The pid defaults to pad16.
    juce::Result fetch (int pid = pad16)
    {
        firmwares = juce::ValueTree ("firmwares");
        return fetchFirmwareDetails (pid, firmwares);
    }

    z9test::LocalHttpServer server;
    // Members are built in the order they are declared, so the server already exists when its
    // address is read here. They are destroyed in reverse order, so the address is restored before
    // the server goes away.
    FirmwareServer::ScopedBaseAddress base { server.getBaseAddress() };
    juce::ValueTree firmwares;
    z9test::TempFolder folder;
};

TEST_F (FirmwareServerTest, BaseAddressIsOneHttpSetting)
{
    EXPECT_EQ (FirmwareServer::getBaseAddress(), server.getBaseAddress());
    // Non-http and empty addresses are refused with false, and the address set earlier stays in
    // place.
    EXPECT_FALSE (FirmwareServer::setBaseAddress ("file:///etc/"));
    EXPECT_FALSE (FirmwareServer::setBaseAddress (""));
    EXPECT_EQ (FirmwareServer::getBaseAddress(), server.getBaseAddress());

    // The document's name depends on the product: pad16 uses firmware.xml and 2090 uses a
    // different document.
    EXPECT_EQ (getCatalogueDocumentName (pad16), "firmware.xml");
    EXPECT_EQ (getCatalogueDocumentName (2090), "firmware-special.xml");
}

TEST_F (FirmwareServerTest, CatalogueIsFetchedAndFiltered)
{
    server.serveText ("/firmware.xml", padCatalogue);

    ASSERT_TRUE (fetch().wasOk());
    EXPECT_EQ (fwOf (firmwares), juce::StringArray ({ "pad/pad_fw_1.05.bin", "pad/pad_fw_1.06.bin" }));

    // The version check on what came from the server.
    EXPECT_TRUE (compareWithCatalogue ("VORLIX Pad16 V1.05", firmwares).newerVersion);
    EXPECT_EQ (compareWithCatalogue ("VORLIX Pad16 V1.06", firmwares).message, "Your device is up-to-date.");
    // For a unit at 1.04, the status names 1.05, the first entry, rather than the latest one.
    EXPECT_TRUE (compareWithCatalogue ("VORLIX Pad16 V1.04", firmwares).statusText.startsWith ("Pad16 1.05"));

    // The download URL is the base address followed by the fw path exactly as written in the
    // catalogue.
    EXPECT_EQ (getFirmwareUrl (firmwares.getChild (1)).toString (false), server.getBaseAddress() + "pad/pad_fw_1.06.bin");
}

TEST_F (FirmwareServerTest, EachServerFailureHasItsText)
{
    // Unknown products fail before any request is made, as the empty request list shows.
    EXPECT_EQ (fetch (2000).getErrorMessage(), "Cannot fetch firmware details for Unknown product");
    EXPECT_EQ (fetch (-1).getErrorMessage(), "Cannot fetch firmware details for Unknown product");
    EXPECT_TRUE (server.getRequests().isEmpty());

    // Nothing served: a 404 page is no catalogue, after three attempts.
    EXPECT_EQ (fetch().getErrorMessage(), "The firmware server is currently unavailable.");
    EXPECT_EQ (server.countRequests ("/firmware.xml"), 3);

    // A complete reply that holds broken XML counts as unreadable, not as a connection failure.
    server.serveText ("/firmware.xml", "<firmwares><firmware pid=");
    EXPECT_EQ (fetch().getErrorMessage(), "Could not read server response");

    server.serveText ("/firmware.xml", catalogue (entry (2055, "Z9-M", "1.07", "z9_m_1.07.bin")));
    EXPECT_EQ (fetch().getErrorMessage(), "No firmware matches in the server, please try again manually!");

    // An answer cut off before its announced length, and an empty one.
    z9test::LocalHttpServer::Reply cut;
    // The body stops after 40 bytes while the header announces the whole catalogue's length, so
    // the client receives a short body. This is reported as a connection error.
    cut.body.append (padCatalogue.toRawUTF8(), 40);
    cut.declaredLength = (juce::int64) padCatalogue.getNumBytesAsUTF8();
    server.serve ("/firmware.xml", cut);
    EXPECT_EQ (fetch().getErrorMessage(), "Error connecting to server");

    server.serveText ("/firmware.xml", "");
    EXPECT_EQ (fetch().getErrorMessage(), "Error connecting to server");

    // A server error page.
    server.serveText ("/firmware.xml", padCatalogue, 500);
    // The status code is checked before the body, so a valid catalogue sent with status 500 still
    // counts as the server being unavailable.
    EXPECT_EQ (fetch().getErrorMessage(), "The firmware server is currently unavailable.");
}

TEST_F (FirmwareServerTest, NoServerAtAllIsUnavailable)
{
    // A server is opened only to get a port number and is then destroyed, so nothing listens on
    // that port any more.
    int freePort = 0;
    {
        z9test::LocalHttpServer gone;
        freePort = gone.getPort();
    }

    FirmwareServer::ScopedBaseAddress nowhere ("http://127.0.0.1:" + juce::String (freePort) + "/");
    EXPECT_EQ (fetch().getErrorMessage(), "The firmware server is currently unavailable.");
}

TEST_F (FirmwareServerTest, RedirectChainsAreFollowedUpToFive)
{
    server.serveText ("/catalogue.xml", padCatalogue);
    // The first hop uses status 301 and the others use the redirect helper's default status; three
    // hops stay within the limit.
    server.redirect ("/firmware.xml", "/r1", 301);
    server.redirect ("/r1", "/r2");
    server.redirect ("/r2", "/catalogue.xml");

    ASSERT_TRUE (fetch().wasOk());
    EXPECT_EQ (firmwares.getNumChildren(), 2);

    // Six in a row are too many: the last redirect is all that comes back.
    for (int i = 1; i <= 6; ++i)
        server.redirect (i == 1 ? "/firmware.xml" : "/s" + juce::String (i - 1), i == 6 ? "/catalogue.xml" : "/s" + juce::String (i));

    // The body that comes back is a redirect rather than a catalogue, so the fetch fails and the
    // freshly reset tree stays empty.
    EXPECT_EQ (fetch().getErrorMessage(), "Error connecting to server");
    EXPECT_EQ (firmwares.getNumChildren(), 0);
}

//==============================================================================
TEST_F (FirmwareServerTest, DownloadWritesOnlyAWholeImageOfTheProductIntoAFileOfItsOwn)
{
    const juce::String image ("pad firmware image bytes");
    server.serveText ("/pad/pad_fw_1.06.bin", image);

    // A file of the download's name is there already: it is never written.
    const auto there = folder / "pad_fw_1.06.bin";
    // A file with the download's name already exists. The download must go into a new file of its
    // own and leave this one unchanged.
    there.replaceWithText ("before");

    // Lists file and folder names recursively, to show that a failure leaves no partial or extra
    // file behind.
    auto filesInFolder = [this]
    {
        juce::StringArray names;

        for (auto& f : folder.get().findChildFiles (juce::File::findFilesAndDirectories, true))
            names.add (f.getFileName());

        return names;
    };

    juce::File downloaded;
    ASSERT_TRUE (downloadFirmware ("pad/pad_fw_1.06.bin", pad16, folder.get(), downloaded).wasOk());
    EXPECT_EQ (downloaded.loadFileAsString(), image);
    EXPECT_TRUE (z9test::isOwnFileOf (downloaded, folder.get(), "pad_fw_1.06", ".bin")) << downloaded.getFullPathName();
    EXPECT_EQ (there.loadFileAsString(), "before");

    juce::File again;
    ASSERT_TRUE (downloadFirmware ("pad/pad_fw_1.06.bin", pad16, folder.get(), again).wasOk());
    // A second download also gets a new file, so the first download is not overwritten.
    EXPECT_NE (again, downloaded);
    again.deleteFile();
    // Both downloads are removed so that later checks expect only the existing file.
    downloaded.deleteFile();

    // Failures leave no file.
    z9test::LocalHttpServer::Reply cut;
    cut.body.append (image.toRawUTF8(), 5);
    cut.declaredLength = image.length();
    server.serve ("/pad/pad_fw_cut.bin", cut);
    server.serveText ("/pad/pad_fw_empty.bin", "");

    // A missing file, a cut body and an empty body all fail with the same text and reset the
    // output file to none.
    for (auto fw : { "pad/pad_fw_missing.bin", "pad/pad_fw_cut.bin", "pad/pad_fw_empty.bin" })
    {
        EXPECT_EQ (downloadFirmware (fw, pad16, folder.get(), downloaded).getErrorMessage(), "Could not download firmware file") << fw;
        EXPECT_EQ (downloaded, juce::File()) << fw;
        EXPECT_EQ (filesInFolder(), juce::StringArray ("pad_fw_1.06.bin")) << fw;
    }

    // Unlike the catalogue, which is requested three times, a missing image is requested only
    // once.
    EXPECT_EQ (server.countRequests ("/pad/pad_fw_missing.bin"), 1);

    // Without a folder to put it in, the download fails as well.
    EXPECT_EQ (downloadFirmware ("pad/pad_fw_1.06.bin", pad16, {}, downloaded).getErrorMessage(), "Could not download firmware file");
    EXPECT_EQ (downloadFirmware ("pad/pad_fw_1.06.bin", pad16, folder / "missing", downloaded).getErrorMessage(),
               "Could not download firmware file");

    // Hostile or foreign names are refused before anything is asked.
    const auto before = server.getRequests().size();

    // Paths that climb out of their folder, files that are not ".bin", another product's file, the
    // boot file, an empty path and ".." are all refused before any request, so the request count
    // does not change.
    for (auto fw : { "../pad_fw_1.bin", "pad/pad_fw_1.exe", "z9/z9_m_1.07.bin", "pad/pad_fw_boot_1.bin", "", ".." })
        EXPECT_EQ (downloadFirmware (fw, pad16, folder.get(), downloaded).getErrorMessage(), "Not the matching firmware!") << fw;

    EXPECT_EQ (server.getRequests().size(), before);
    EXPECT_EQ (filesInFolder(), juce::StringArray ("pad_fw_1.06.bin"));
    EXPECT_EQ (there.loadFileAsString(), "before");
}

TEST_F (FirmwareServerTest, EveryRequestIsBoundInTime)
{
    // A server that answers, then trickles its body fast enough for curl's
    // low-speed limit: only the request's own time bound ends it.
    z9test::LocalHttpServer::Reply slow;
    // 100000 bytes at 2000 bytes per second would take 50 seconds, so only the request's bound of
    // 300 can make it finish in under 10 seconds.
    slow.body.assign (100000, '\0');
    slow.trickleBytesPerSecond = 2000;
    server.serve ("/slow.bin", slow);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto outcome = httpGet (juce::URL (server.getBaseAddress() + "slow.bin"), true, 1 << 20, 300);
    const auto took = juce::Time::getMillisecondCounterHiRes() - start;

    EXPECT_TRUE (outcome.timedOut);
    EXPECT_FALSE (outcome.complete);
    EXPECT_LT (took, 10000.0);

    // A body over the cap is never complete.
    server.serveData ("/big.bin", std::vector<char> (5000).data(), 5000);
    // The cap is 4096 and the body is 5000 bytes. The request succeeds but is not complete, and
    // the body holds 4097 bytes: one byte past the cap is read, which marks the body as over the
    // cap.
    const auto big = httpGet (juce::URL (server.getBaseAddress() + "big.bin"), true, 4096, 5000);
    EXPECT_TRUE (big.isSuccess());
    EXPECT_FALSE (big.complete);
    EXPECT_EQ (big.body.getSize(), 4097u);
}
