// A record a host holds stays the same object, with its own name and file
// name, for as long as it is in its catalogue: through a load, the removal
// of nearly every other record in one batch (which makes the catalogue copy
// its keys afresh), a rename and a rename of its file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rvResource/Batch.h"
#include "rvResource/rvResource.h"
#include "tests/images/ImagesFixture.h"

namespace {

using NrvResource::IrvImageFile;
using rvtest::ArchiveInt32;
using rvtest::Bytes;
using rvtest::Concat;
using rvtest::ImageRecordBytes;

class HeldRecordTest : public rvtest::ImagesTest {};

std::u16string NameOf(int i) {
  std::string digits = std::to_string(i);
  digits.insert(0, 5 - digits.size(), '0');
  return u"Pump" + std::u16string(digits.begin(), digits.end());
}

TEST_F(HeldRecordTest, AHeldRecordKeepsItsFieldsWhileOthersGoAndItIsRenamed) {
  const int count = 3000;
  Bytes catalogue = Concat({ArchiveInt32(1), ArchiveInt32(count)});
  for (int i = 0; i < count; ++i) {
    const Bytes record = ImageRecordBytes(NameOf(i), NameOf(i) + u".png");
    catalogue.insert(catalogue.end(), record.begin(), record.end());
  }
  rvtest::MakeFolder(PathOf("Resources"));
  rvtest::WriteBytes(PathOf("Resources/Images.rvp"), catalogue);
  Reopen();
  ASSERT_EQ(Catalogue()->GetCount(), count);
  IrvImageFile* held = Catalogue()->FindByName(NameOf(1234));
  ASSERT_NE(held, nullptr);

  {
    CrvResourceBatch batch(&App());
    for (int i = 0; i < count; ++i) {
      if (i % 100 == 34) continue;
      ASSERT_EQ(Catalogue()->RemoveByName(NameOf(i)), 0) << i;
    }
    ASSERT_EQ(batch.Commit(), 0);
  }
  ASSERT_EQ(Catalogue()->GetCount(), count / 100);
  EXPECT_EQ(Catalogue()->FindByName(NameOf(1234)), held);
  EXPECT_EQ(held->GetName(), NameOf(1234));
  EXPECT_EQ(held->GetFileName(), NameOf(1234) + u".png");
  EXPECT_EQ(Catalogue()->GetAt(12), held);

  ASSERT_EQ(Catalogue()->Rename(NameOf(1234), u"Valve"), 0);
  EXPECT_EQ(Catalogue()->FindByName(u"Valve"), held);
  EXPECT_EQ(held->GetName(), u"Valve");
  EXPECT_EQ(held->GetFileName(), NameOf(1234) + u".png");

  rvtest::MakeFolder(PathOf("Resources/Images"));
  rvtest::WriteBytes(PathOf("Resources/Images/Pump01234.png"), {'p'});
  ASSERT_EQ(held->RenameFile(u"valve.png"), 0);
  EXPECT_EQ(held->GetFileName(), u"valve.png");
  EXPECT_EQ(held->GetName(), u"Valve");
  Reopen();
  IrvImageFile* loaded = Catalogue()->FindByName(u"Valve");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetFileName(), u"valve.png");
  EXPECT_EQ(Catalogue()->GetCount(), count / 100);
}

}  // namespace
