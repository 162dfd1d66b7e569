#include "address_file.h"

#include <gtest/gtest.h>

#include "test_dir.h"

using AddressBook = InTempDir;

TEST_F(AddressBook, Smoke) {
  AddressFile::AppendRecord({"山田太郎", "123-4567", "03-1234-5678", "東京都\r\n千代田区"});
  EXPECT_EQ(ReadFile(), "\"\x8e\x52\x93\x63\x91\xbe\x98\x59\",\"123-4567\",\"03-1234-5678\",\"\x93\x8c\x8b\x9e\x93\x73\r\n\x90\xe7\x91\xe3\x93\x63\x8b\xe6\"\r\n");
  auto r = AddressFile::FindByName("山田太郎");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Address, "東京都\r\n千代田区");
}
