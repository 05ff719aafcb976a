/*
 * Wraps the page loader, the build and the atomic writes so that each step returns one plain
 * struct the window can show. Bytes go in and out unchanged. Only what the user sees (tag texts,
 * field names, the box text, messages) is decoded, in the codec found from the bytes. SavePageJob
 * and WriteBackJob write the same way: MayReplace first, then WriteFileAtomically, with the
 * replaced file's link count turned into other_links.
 */
#include "app/page_jobs.h"

#include "job/page_loader.h"
#include "job/settings.h"
#include "output/edited_result.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/write_target.h"

namespace skelvane {

PageLoad LoadPageJob(const std::string& path, int selected_before, const TagChooser& choose) {
  PageLoad load;
  std::string bytes;
  FileError error;
  // A failed read leaves kind at kFileError and the codec at its default.
  if (!ReadWholeFile(path, &bytes, &error)) {
    load.message = FromUtf8(DialogText(error));
    return load;
  }
  // The codec comes from the file's bytes before loading, so the dialog's tag texts and the field
  // names decode alike.
  load.codec = CodecFor(bytes);
  const TextCodec codec = load.codec;
  // Captures `codec` and `choose` by reference. It is called only inside LoadPage below, while
  // both still live.
  auto ask = [&](const std::vector<std::string_view>& tag_texts, int selected) {
    QStringList texts;
    for (std::string_view t : tag_texts) texts << Decode(t, codec);
    return choose(texts, selected);
  };
  LoadedPage loaded = LoadPage(bytes, selected_before, ask);
  switch (loaded.kind) {
    case LoadedPage::kUnreadable: load.kind = PageLoad::kUnreadable; break;
    case LoadedPage::kNoForm: load.kind = PageLoad::kNoForm; break;
    case LoadedPage::kLoaded: load.kind = PageLoad::kLoaded; break;
  }
  // kUnreadable and kNoForm carry the loader's own message.
  if (load.kind != PageLoad::kLoaded) {
    load.message = FromUtf8(loaded.message);
    return load;
  }
  load.selected_form = loaded.selected_form;
  for (const std::string& field : loaded.fields) load.fields << Decode(field, codec);
  load.rules = std::move(loaded.rules);
  return load;
}

PageBuild BuildPageJob(const std::string& template_path, const std::string& page_path,
                       BuildChoices choices, bool for_box) {
  PageBuild build;
  build.outcome = BuildFromFiles(template_path, page_path, std::move(choices));
  if (build.outcome.kind != BuildOutcome::kBuilt) return build;
  const std::string& page = build.outcome.page;
  // The codec is found again from the built page's own bytes.
  build.codec = CodecFor(page);
  // Without `for_box`, box_text stays empty and there are no spans.
  if (!for_box) return build;
  build.box_text = BoxText(page, build.codec);
  // The changes stand in page order and do not overlap, so their ends
  // ascend as BoxPositions needs.
  std::vector<size_t> offsets;
  offsets.reserve(2 * build.outcome.changes.size());
  for (const PageChange& change : build.outcome.changes) {
    // Begin and end are pushed in pairs, so change i's range comes back at positions 2i and 2i+1.
    offsets.push_back(change.result.begin);
    offsets.push_back(change.result.end);
  }
  const std::vector<int> positions = BoxPositions(page, build.codec, offsets);
  // Steps two at a time; an odd last position would be dropped.
  for (size_t i = 0; i + 1 < positions.size(); i += 2) {
    build.change_spans.push_back({positions[i], positions[i + 1]});
  }
  return build;
}

PageSave SavePageJob(const std::string& path, std::shared_ptr<const std::string> built,
                     std::optional<QString> edited, TextCodec codec, const std::string& line_end) {
  PageSave save;
  std::string edited_bytes;
  if (edited) {
    // Encode would make such a character "?" and report nothing.
    if (std::optional<QString> c = FirstUnencodable(*edited, codec)) {
      // Where the first copy of the first such character stands.
      save.unencodable = *c;
      save.unencodable_at = edited->indexOf(*c);
      save.message = UnencodableMessage(QStringLiteral("updated HTML code"), *c, codec);
      return save;
    }
    // The encoded edited text is laid over the built page with `line_end` as the line end.
    edited_bytes = EditedResult(*built, Encode(*edited, codec), line_end);
  }
  // A file the user may not write is refused, as an editor refuses it,
  // though the rename of the atomic write could replace it.
  ReplaceTarget replace;
  FileError error;
  // MayReplace fills in `replace` before anything is written. If either call fails, the error's
  // dialog text is returned and written stays false.
  if (!MayReplace(path, &replace, &error) ||
      !WriteFileAtomically(path, edited ? edited_bytes : *built, &error)) {
    save.message = FromUtf8(DialogText(error));
    return save;
  }
  save.written = true;
  // Counts the links besides the one written: a file with 3 links gives 2, and 0 or 1 gives 0.
  save.other_links = replace.links > 1 ? replace.links - 1 : 0;
  return save;
}

QString OtherLinksNote(size_t other_links) {
  // An empty note lets the caller append it in every case.
  if (other_links == 0) return {};
  return other_links == 1
             ? QStringLiteral("\n\nThe file had another name (a hard link), which keeps the old page.")
             : QStringLiteral("\n\nThe file had %1 other names (hard links), which keep the old page.")
                   .arg(other_links);
}

WriteBack WriteBackJob(const std::string& path, const std::string& bytes) {
  WriteBack back;
  ReplaceTarget replace;
  FileError error;
  if (!MayReplace(path, &replace, &error) || !WriteFileAtomically(path, bytes, &error)) {
    back.write_error = FromUtf8(DialogText(error));
    return back;
  }
  back.written = true;
  back.other_links = replace.links > 1 ? replace.links - 1 : 0;
  // Recorded only after the page itself is written. If this fails, written stays true and the
  // error is reported on its own.
  if (!WriteProfileString(kEditorSettingsFile, kSettingsSection, kCompletionKey, "1", &error)) {
    back.profile_error = FromUtf8(DialogText(error));
  }
  return back;
}

}  // namespace skelvane
