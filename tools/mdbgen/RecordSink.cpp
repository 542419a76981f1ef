/*
 * Packs records into row pages and hands back their pointers; a page reaches the file only when
 * the next record does not fit or Flush is called, so the caller must Flush after the last record.
 */
#include "RecordSink.h"

#include <stdexcept>

namespace zv::mdbgen {

RecordSink::RecordSink(PageFile& file, std::uint32_t owner, std::optional<std::uint32_t> firstPage)
    : file_(file), owner_(owner), reserved_(firstPage) {}

std::uint32_t RecordSink::Add(std::span<const std::uint8_t> record) {
  if (record.size() > file_.Format().MaxRecordSize()) throw std::logic_error("a record larger than a page");
  if (page_ && !page_->Fits(record.size())) Flush();
  if (!page_) {
    pageNumber_ = reserved_ ? *reserved_ : file_.Allocate();
    // The reserved page is used once; later pages are newly allocated.
    reserved_.reset();
    page_.emplace(file_.Format(), owner_);
  }
  return jet::PageRow(pageNumber_, page_->Add(record));
}

void RecordSink::Flush() {
  if (!page_) return;
  file_.Write(pageNumber_, page_->Image());
  page_.reset();
}

}  // namespace zv::mdbgen
