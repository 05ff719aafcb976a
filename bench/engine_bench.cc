// Speed of the page engine on ordinary and hostile pages of 1, 10 and
// 100 MB. A case whose MB/s drops sharply from one size to the next grows
// faster than the page does.
//
//   skelvane_bench [--sizes=1,10,100] [Google Benchmark flags]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/page_gen.h"
#include "job/page_loader.h"
#include "output/page_builder.h"
#include "page/field_scan.h"
#include "page/form_numbering.h"
#include "platform/files.h"

namespace {

using skelvane::bench::PageKind;

constexpr size_t kMegabyte = 1024 * 1024;

std::string g_template;

// Pages are built when their first case runs and kept only until a case
// of another page runs: cases are registered page by page, and a hundred
// megabytes of each kind at once would crowd a shared machine.
struct CachedPage {
  PageKind kind = PageKind::kOrdinary;
  size_t target = 0;
  std::string bytes;
  size_t form_lt = 0;  // the first form's "<"
};

const CachedPage& PageFor(PageKind kind, size_t target) {
  static std::unique_ptr<CachedPage> cached;
  if (!cached || cached->kind != kind || cached->target != target) {
    cached.reset();
    auto page = std::make_unique<CachedPage>();
    page->kind = kind;
    page->target = target;
    page->bytes = skelvane::bench::MakePage(kind, target);
    const std::vector<skelvane::FormTag> forms = skelvane::NumberForms(page->bytes);
    page->form_lt = forms.empty() ? 0 : forms.front().lt;
    cached = std::move(page);
  }
  return *cached;
}

int ChooseFirst(const std::vector<std::string_view>&, int) { return 1; }

void BM_Load(benchmark::State& state, PageKind kind, size_t target) {
  const CachedPage& page = PageFor(kind, target);
  size_t fields = 0;
  size_t rules = 0;
  for (auto _ : state) {
    skelvane::LoadedPage loaded = skelvane::LoadPage(page.bytes, 1, ChooseFirst);
    if (loaded.forms.empty()) {
      state.SkipWithError("the page holds no form");
      break;
    }
    benchmark::DoNotOptimize(loaded.fields.data());
    fields = loaded.fields.size();
    rules = loaded.rules.size();
  }
  state.counters["fields"] = static_cast<double>(fields);
  state.counters["rules"] = static_cast<double>(rules);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.bytes.size()));
}

// The scan is given the page from the form's "<" on and stops at the first
// "</form"; its bytes are those it was given.
void BM_Scan(benchmark::State& state, PageKind kind, size_t target) {
  const CachedPage& page = PageFor(kind, target);
  const std::string_view form_text = std::string_view(page.bytes).substr(page.form_lt);
  size_t count = 0;
  for (auto _ : state) {
    std::vector<std::string> fields = skelvane::ScanFields(form_text);
    benchmark::DoNotOptimize(fields.data());
    count = fields.size();
  }
  state.counters["fields"] = static_cast<double>(count);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * form_text.size()));
}

void BM_Build(benchmark::State& state, PageKind kind, size_t target) {
  const CachedPage& page = PageFor(kind, target);
  skelvane::BuildRequest request;
  request.page = page.bytes;
  request.script_template = g_template;
  request.choices.selected_form = 1;
  request.choices.account_text = "12864";
  request.choices.form_number = 1;
  request.choices.rules = {"email^1^0^Bad address"};
  for (auto _ : state) {
    skelvane::BuildResult result = skelvane::BuildUpdatedPage(request);
    if (!result.ok) {
      state.SkipWithError(result.error.c_str());
      break;
    }
    benchmark::DoNotOptimize(result.page.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.bytes.size()));
}

std::vector<size_t> ParseSizes(std::string_view list) {
  std::vector<size_t> sizes;
  while (!list.empty()) {
    size_t comma = list.find(',');
    std::string item(list.substr(0, comma));
    char* end = nullptr;
    unsigned long value = std::strtoul(item.c_str(), &end, 10);
    if (item.empty() || *end != '\0' || value == 0) return {};
    sizes.push_back(value);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<size_t> sizes = {1, 10, 100};
  // Our own flag goes before Google Benchmark sees the rest.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    constexpr std::string_view kSizesFlag = "--sizes=";
    std::string_view arg = argv[i];
    if (arg.starts_with(kSizesFlag)) {
      sizes = ParseSizes(arg.substr(kSizesFlag.size()));
      if (sizes.empty()) {
        std::fprintf(stderr, "skelvane_bench: --sizes takes megabytes, as 1,10,100\n");
        return 2;
      }
      continue;
    }
    argv[kept++] = argv[i];
  }
  argc = kept;

  skelvane::FileError error;
  if (!skelvane::ReadWholeFile(SKELVANE_TEMPLATE, &g_template, &error)) {
    std::fprintf(stderr, "skelvane_bench: %s\n", skelvane::CommandLineText(error).c_str());
    return 1;
  }

  for (PageKind kind : skelvane::bench::kAllKinds) {
    for (size_t mb : sizes) {
      auto name = [&](std::string_view op) {
        std::string n(op);
        n += '/';
        n += skelvane::bench::KindName(kind);
        n += '/';
        n += std::to_string(mb);
        n += "MB";
        return n;
      };
      benchmark::RegisterBenchmark(name("load").c_str(), BM_Load, kind, mb * kMegabyte)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(name("scan").c_str(), BM_Scan, kind, mb * kMegabyte)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(name("build").c_str(), BM_Build, kind, mb * kMegabyte)
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
