/*
 * Checks the facts given about the volume that holds a folder, with one test per platform. On
 * Windows the whole record is compared with what the system calls return for a temporary folder.
 * Elsewhere only the lookup of a device's label runs, against made-up device files and links, so
 * it needs no real disk.
 */
#include <gtest/gtest.h>

#include <string>

#include "fsbrowse/VolumeFacts.h"
#include "support/TempFolder.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>

#include "app/WideText.h"
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32

// Under Wine as on Windows: the facts are the system's own answers for the folder's drive.
TEST(VolumeFacts, AreWhatTheSystemSaysOfTheDrive) {
    orvtest::TempFolder temp;
    const orv::VolumeFacts facts = orv::fsbrowse::volumeFactsOf(temp.path());
    ASSERT_TRUE(facts.known);
    wchar_t root[MAX_PATH + 1] = {}, label[MAX_PATH + 1] = {}, type[MAX_PATH + 1] = {};
    ASSERT_TRUE(GetVolumePathNameW(orv::platform::wide(temp.path() + "\\").c_str(), root, MAX_PATH + 1));
    DWORD serial = 0;
    ASSERT_TRUE(GetVolumeInformationW(root, label, MAX_PATH + 1, &serial, nullptr, nullptr, type, MAX_PATH + 1));
    EXPECT_EQ(facts.mountPoint, orv::platform::narrow(root));
    EXPECT_EQ(facts.label, orv::platform::narrow(label));
    EXPECT_EQ(facts.type, orv::platform::narrow(type));
    char text[16];
    // The serial is shown as two 16-bit halves in hexadecimal, padded with zeros: 0x0012ABCD gives
    // 0012-ABCD.
    snprintf(text, sizeof text, "%04lX-%04lX", static_cast<unsigned long>(serial >> 16),
             static_cast<unsigned long>(serial & 0xFFFF));
    EXPECT_EQ(facts.serial, text);
    EXPECT_GT(facts.size, 0u);
    // The temporary folder lies below the root of its drive, so only the root itself counts as the
    // whole volume.
    EXPECT_FALSE(facts.wholeVolume);
    EXPECT_TRUE(orv::fsbrowse::volumeFactsOf(orv::platform::narrow(root)).wholeVolume);
}

#else

// udev names each label's link with "\xHH" for a blank and other bytes; the label is that of the link that
// leads to the very device node.
TEST(VolumeFacts, ALabelIsTheNameOfTheLinkToTheDevice) {
    orvtest::TempFolder temp;
    const std::string device = temp.put("dev/sdb1"), other = temp.put("dev/sdc1");
    temp.mkdirs("by-label");
    ASSERT_EQ(symlink("../dev/sdc1", temp.at("by-label/Other").c_str()), 0);
    // The doubled backslashes put the escapes into the link's name as plain text; decoding turns
    // them into a blank and a slash.
    ASSERT_EQ(symlink("../dev/sdb1", temp.at("by-label/\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE\\x20\\x2f2020").c_str()), 0);
    ASSERT_EQ(symlink(device.c_str(), temp.at("dev/alias").c_str()), 0);
    EXPECT_EQ(orv::fsbrowse::labelOfDevice(temp.at("by-label"), device), "Фото /2020");
    EXPECT_EQ(orv::fsbrowse::labelOfDevice(temp.at("by-label"), temp.at("dev/alias")), "Фото /2020");
    EXPECT_EQ(orv::fsbrowse::labelOfDevice(temp.at("by-label"), other), "Other");
    // A device without a link, a source that is no path and a missing label folder all give an
    // empty label, not an error.
    EXPECT_EQ(orv::fsbrowse::labelOfDevice(temp.at("by-label"), temp.put("dev/sdd1")), "");
    EXPECT_EQ(orv::fsbrowse::labelOfDevice(temp.at("by-label"), "tmpfs"), "");
    EXPECT_EQ(orv::fsbrowse::labelOfDevice(temp.at("no such folder"), device), "");
}

#endif

}  // namespace
