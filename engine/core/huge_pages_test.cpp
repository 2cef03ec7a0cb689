/*
 * Table-driven checks of the three pure decisions behind the restart: which tunables value to set,
 * and whether the kernel and the library offer huge pages. Each takes its input as an argument, so
 * no case depends on the machine's own settings or starts the process over.
 */
#include "engine/core/huge_pages.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace hp = engine::huge_pages;

TEST(HugePages, TheTunableIsAddedOnceAndASettingAlreadyThereHolds) {
  struct Case {
    const char* now;
    std::optional<std::string> want;
  };
  for (const Case& c : std::vector<Case>{
           {nullptr, "glibc.malloc.hugetlb=1"},
           {"", "glibc.malloc.hugetlb=1"},
           {"glibc.malloc.check=3", "glibc.malloc.check=3:glibc.malloc.hugetlb=1"},
           {"glibc.malloc.hugetlb=1", std::nullopt},
           {"glibc.malloc.hugetlb=0", std::nullopt},  // declined: the user's choice holds
           {"glibc.malloc.tcache_count=0:glibc.malloc.hugetlb=2", std::nullopt},
           {"glibc.malloc.hugetlbx=1", "glibc.malloc.hugetlbx=1:glibc.malloc.hugetlb=1"},
       }) {
    SCOPED_TRACE(c.now ? c.now : "(unset)");
    EXPECT_EQ(hp::tunables_with_huge_pages(c.now), c.want);
  }
}

TEST(HugePages, OfferedOnlyWhereKernelAndLibraryHaveThem) {
  EXPECT_TRUE(hp::kernel_offers("always [madvise] never\n"));
  EXPECT_TRUE(hp::kernel_offers("[always] madvise never\n"));
  EXPECT_FALSE(hp::kernel_offers("always madvise [never]\n"));
  EXPECT_FALSE(hp::kernel_offers(""));  // no such file
  EXPECT_TRUE(hp::library_offers("2.35"));
  EXPECT_TRUE(hp::library_offers("2.36"));
  EXPECT_TRUE(hp::library_offers("3.0"));
  EXPECT_FALSE(hp::library_offers("2.34"));
  // The minor part is compared as a whole number, so 9 falls below 35 although 2.9 is the larger
  // decimal.
  EXPECT_FALSE(hp::library_offers("2.9"));
  EXPECT_FALSE(hp::library_offers("unknown"));
}
