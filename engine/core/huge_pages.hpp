#pragma once
// The C library's heap on huge pages. A scene's objects, strings and tables lie spread over
// thousands of small pages, and every walk of a frame misses the TLB again and again (dearly
// under a hypervisor, whose page walks are nested). glibc (2.35 on) backs its heaps with 2 MB
// pages when the GLIBC_TUNABLES variable asks for it, and reads that only as a process
// starts: so a program that wants it starts itself over once, with the variable set.
#include <optional>
#include <string>

namespace engine::huge_pages {

// Starts the program over with the huge-page heap asked for, when the C library and the
// kernel offer it and it is not asked for (or declined) already; returns when it does not
// restart, or when the restart fails, and the program then goes on as it is.
void restart_with_huge_pages(char** argv);

// The GLIBC_TUNABLES value that adds the huge-page heap to `now` (the variable's value, or
// null when unset); none when `now` already sets that tunable, either way, which then holds.
std::optional<std::string> tunables_with_huge_pages(const char* now);
// Whether the kernel's transparent huge pages setting (the text of
// /sys/kernel/mm/transparent_hugepage/enabled) lets a program have them.
bool kernel_offers(const std::string& enabled);
// Whether a glibc of this version ("2.36") knows the tunable.
bool library_offers(const std::string& version);

}  // namespace engine::huge_pages
