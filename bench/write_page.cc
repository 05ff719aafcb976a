// Writes one generated page to a file, so whole programs can be timed on
// the same bytes the benchmarks use.
//
//   skelvane_write_page KIND MEGABYTES OUT     (KIND as in page_gen.h: ordinary, ...)

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench/page_gen.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: skelvane_write_page KIND MEGABYTES OUT\n");
    return 2;
  }
  const std::string_view wanted = argv[1];
  char* end = nullptr;
  const unsigned long megabytes = std::strtoul(argv[2], &end, 10);
  if (*argv[2] == '\0' || *end != '\0' || megabytes == 0) {
    std::fprintf(stderr, "skelvane_write_page: MEGABYTES must be a positive number\n");
    return 2;
  }
  std::vector<skelvane::bench::PageKind> kinds(skelvane::bench::kAllKinds.begin(),
                                                skelvane::bench::kAllKinds.end());
  kinds.push_back(skelvane::bench::PageKind::kNearMissInputs);
  for (skelvane::bench::PageKind kind : kinds) {
    if (skelvane::bench::KindName(kind) != wanted) continue;
    const std::string page = skelvane::bench::MakePage(kind, megabytes * 1024 * 1024);
    std::FILE* out = std::fopen(argv[3], "wb");
    if (out == nullptr) {
      std::fprintf(stderr, "skelvane_write_page: cannot create %s\n", argv[3]);
      return 1;
    }
    const bool written = std::fwrite(page.data(), 1, page.size(), out) == page.size();
    if (std::fclose(out) != 0 || !written) {
      std::fprintf(stderr, "skelvane_write_page: cannot write %s\n", argv[3]);
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "skelvane_write_page: unknown page kind %s\n", argv[1]);
  return 2;
}
