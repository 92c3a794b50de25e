/*
 * Exercises one language record alone, without a project or manager: its name setter, its archive
 * form and its interface query. Store turns a record into bytes, and the loading tests feed such
 * bytes, or crafted ones, to a record through an archive in load mode.
 */
#include <gtest/gtest.h>

#include "language/CrvLanguage.h"
#include "rvResource/Archive.h"
#include "rvResource/ResultCodes.h"
#include "tests/support/TestFiles.h"

namespace {

using NrvCore::CrvArchive;
using NrvCore::CrvMemoryDevice;
using rvtest::ArchiveInt32;
using rvtest::ArchiveString;
using rvtest::Bytes;
using rvtest::Concat;

// Serialize writes or reads depending on the archive's mode, so the record is taken by non-const
// reference. The archive is closed before the bytes are taken from the device.
Bytes Store(CrvLanguage& language) {
  CrvMemoryDevice device;
  CrvArchive archive(device, CrvArchive::Mode::kStore);
  language.Serialize(archive);
  archive.Close();
  return device.GetBytes();
}

TEST(LanguageRecord, SetNameIgnoresOnlyTheEmptyName) {
  CrvLanguage language(u"de", 7);
  language.SetName(u"");
  EXPECT_EQ(language.GetName(), u"de");
  // Nothing is trimmed: two spaces count as a name.
  language.SetName(u"  ");
  EXPECT_EQ(language.GetName(), u"  ");
}

TEST(LanguageRecord, StoresTheSixteenBytesOfItsArchiveForm) {
  CrvLanguage language(u"de", 7);
  const Bytes expected = {0x01, 0x00, 0x00, 0x00, 0xFF, 0xFE, 0xFF, 0x02,
                          0x64, 0x00, 0x65, 0x00, 0x07, 0x00, 0x00, 0x00};
  EXPECT_EQ(Store(language), expected);
}

TEST(LanguageRecord, RoundTripKeepsNegativeAndZeroIds) {
  // The lowest id is written as a subtraction because 2147483648 does not fit in a 32-bit int.
  for (int32_t id : {0, -5, 2147483647, -2147483647 - 1}) {
    CrvLanguage written(u"Fran\u00E7ais", id);
    CrvMemoryDevice device(Store(written));
    CrvArchive archive(device, CrvArchive::Mode::kLoad);
    CrvLanguage read(u"", 0);
    read.Serialize(archive);
    EXPECT_EQ(read.GetId(), id);
    EXPECT_EQ(read.GetName(), u"Fran\u00E7ais");
  }
}

TEST(LanguageRecord, MarkerZeroReadsFourBytesAndKeepsTheValues) {
  CrvMemoryDevice device(Concat({ArchiveInt32(0), ArchiveInt32(42)}));
  CrvArchive archive(device, CrvArchive::Mode::kLoad);
  CrvLanguage language(u"en", 3);
  language.Serialize(archive);
  EXPECT_EQ(language.GetName(), u"en");
  EXPECT_EQ(language.GetId(), 3);
  EXPECT_EQ(archive.ReadInt32(), 42);  // the next record's bytes
}

TEST(LanguageRecord, AnyNonZeroMarkerReadsTheFieldsAndAnEmptyNameReplaces) {
  for (int32_t marker : {1, 2, -1}) {
    // An empty name in the archive replaces the old one, although SetName would ignore it: loading
    // does not follow the setter's rule.
    CrvMemoryDevice device(
        Concat({ArchiveInt32(marker), ArchiveString(u""), ArchiveInt32(9)}));
    CrvArchive archive(device, CrvArchive::Mode::kLoad);
    CrvLanguage language(u"old", 1);
    language.Serialize(archive);
    EXPECT_EQ(language.GetName(), u"");
    EXPECT_EQ(language.GetId(), 9);
  }
}

TEST(LanguageRecord, QueryInterfaceAnswersToUnknownOnly) {
  CrvLanguage language(u"de", 7);
  void* object = nullptr;
  EXPECT_EQ(language.QueryInterface(NrvCore::IID_IrvUnknown, &object), 0);
  // The void pointer must hold the address of the IrvLanguage part, the type a caller will cast it
  // back to.
  EXPECT_EQ(object, static_cast<NrvResource::IrvLanguage*>(&language));
  object = nullptr;
  EXPECT_EQ(language.QueryInterface(NrvResource::IID_IrvResourceApplication, &object),
            RES_E_NO_INTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(language.QueryInterface(NrvCore::IID_IrvUnknown, nullptr), RES_E_INVALID_ARG);
}

}  // namespace
