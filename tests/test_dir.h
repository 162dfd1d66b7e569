#pragma once

#include <gtest/gtest.h>

#include "address_record.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <string_view>

// A whole file, byte for byte; empty when it cannot be read.
inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// One record as the address file stores it: four quoted fields, then CR LF.
inline std::string Record(std::string_view name, std::string_view postal_code,
                          std::string_view phone, std::string_view address) {
  return AddressFile::StoredRecord(name, postal_code, phone, address);
}

// Runs each test in a fresh, empty working directory, removed afterwards.
class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name) {
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
    }
    dir_ = std::filesystem::temp_directory_path() /
           ("qiro-" + name + "-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }

  void TearDown() override {
    std::filesystem::current_path(old_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

 public:
  // Whole files, byte for byte.
  static std::string ReadFile(const std::string& name = "data.csv") { return ReadWholeFile(name); }

  static void WriteFile(const std::string& bytes, const std::string& name = "data.csv") {
    std::ofstream(name, std::ios::binary) << bytes;
  }

 private:
  std::filesystem::path dir_;
  std::filesystem::path old_;
};

inline void PrintTo(const AddressRecord& r, std::ostream* os) {
  *os << "{" << ::testing::PrintToString(r.Name) << ", " << ::testing::PrintToString(r.PostalCode)
      << ", " << ::testing::PrintToString(r.Phone) << ", " << ::testing::PrintToString(r.Address)
      << "}";
}
