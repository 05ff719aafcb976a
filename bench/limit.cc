// The floor for a whole build run: read the page, find every "<" and the
// head end tag, copy the page once and write it out. No page program can
// do less work per byte, so its MB/s bounds what skelvane-cli can reach.
//
//   skelvane_limit PAGE OUT

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: skelvane_limit PAGE OUT\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();

  std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
  if (!in) {
    std::fprintf(stderr, "skelvane_limit: cannot open %s\n", argv[1]);
    return 1;
  }
  std::string page(static_cast<size_t>(in.tellg()), '\0');
  in.seekg(0);
  if (!in.read(page.data(), static_cast<std::streamsize>(page.size()))) {
    std::fprintf(stderr, "skelvane_limit: cannot read %s\n", argv[1]);
    return 1;
  }

  size_t tags = 0;
  const char* p = page.data();
  const char* end = page.data() + page.size();
  while (p < end) {
    const void* lt = std::memchr(p, '<', static_cast<size_t>(end - p));
    if (lt == nullptr) break;
    ++tags;
    p = static_cast<const char*>(lt) + 1;
  }
  constexpr char kHeadEnd[] = "</head>";
  const void* head_end = memmem(page.data(), page.size(), kHeadEnd, sizeof kHeadEnd - 1);

  // Fresh memory, as a builder's output string would be.
  std::unique_ptr<char[]> copy(new char[page.size()]);
  std::memcpy(copy.get(), page.data(), page.size());

  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "skelvane_limit: cannot create %s\n", argv[2]);
    return 1;
  }
  const bool written = std::fwrite(copy.get(), 1, page.size(), out) == page.size();
  if (std::fclose(out) != 0 || !written) {
    std::fprintf(stderr, "skelvane_limit: cannot write %s\n", argv[2]);
    return 1;
  }

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double megabytes = static_cast<double>(page.size()) / (1024.0 * 1024.0);
  std::printf("limit: %zu bytes, %zu '<', head end at %ld, %.1f MB/s\n", page.size(), tags,
              head_end == nullptr ? -1L
                                  : static_cast<long>(static_cast<const char*>(head_end) -
                                                      page.data()),
              megabytes / seconds);
  return 0;
}
