// The data raster of a generated project of 20 000 processes: written from
// the project (a new raster, every sheet) and loaded back into the link
// tables, beside a bare write of the same cells (the XML of each sheet built
// as text, zipped by libzip without anything else). Goal: the raster's write
// within three times the bare one.
#include "core/context.h"
#include "core/sources.h"
#include "core/unit_table.h"
#include "exchange/workbook/data_raster.h"
#include "exchange/workbook/workbook.h"
#include "exchange/workbook/xlsx_writer.h"
#include "processes/energy_conversion.h"
#include "processes/process.h"
#include "project/project.h"
#include "refdata/energy_carriers.h"
#include "refdata/locations.h"
#include "refdata/nace.h"
#include "refdata/name_library.h"
#include "refdata/references.h"
#include "refdata/snap.h"
#include "large_project.h"
#include "project_test_support.h"

#include <benchmark/benchmark.h>
#include <zip.h>

#include <charconv>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace lirvo {
namespace {

namespace fs = std::filesystem;

constexpr int kProcesses = 20000;

bench::TLargeProject& Large() {
  // The program builds its code trees at start, before any raster is written.
  static bench::TLargeProject project(kProcesses, [] {
    projtest::PrepareProgramState();
    (void)NaceTree();
    (void)SnapTree();
  });
  return project;
}

fs::path RasterFile() { return Large().Dir() / "l-dataraster_de.xlsx"; }

void BM_RasterWrite(benchmark::State& state) {
  const fs::path file = RasterFile();  // the project is made before the timing
  for (auto _ : state) {
    fs::remove(file);
    UpdateDataRaster(file);
  }
  state.counters["rows"] = kProcesses;
}

/// The raster's two halves: its cells made from the project in memory, and
/// the workbook layer's save of those cells.
void BM_RasterCellsInMemory(benchmark::State& state) {
  (void)Large();
  for (auto _ : state) {
    TWorkbook book = NewDataRasterWorkbook();
    UpdateDataRaster(book, "raster");
    benchmark::DoNotOptimize(book);
  }
}

void BM_RasterSaveOnly(benchmark::State& state) {
  (void)Large();  // the project (and its registered classes) before the raster's cells
  TWorkbook book = NewDataRasterWorkbook();
  UpdateDataRaster(book, "raster");
  const fs::path file = Large().Dir() / "saved.xlsx";
  for (auto _ : state) book.Save(file);
}

void BM_RasterRead(benchmark::State& state) {
  if (!fs::exists(RasterFile())) UpdateDataRaster(RasterFile());
  for (auto _ : state) {
    ClearDataRasterLinks();
    LoadDataRaster(RasterFile());
  }
  state.counters["links"] = static_cast<double>(DataRaster().ProcessLinks.size());
}

void AppendEscaped(std::string& out, const std::string& text) {
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '&') out += "&amp;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
}

/// The XML of a sheet's cells as plain text: inline strings and numbers.
std::string BareSheetXml(const TWorksheet& sheet) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\""
                    "http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
  int row = 0;
  for (const auto& [address, cell] : sheet.Cells()) {
    if (address.first != row) {
      if (row) xml += "</row>";
      row = address.first;
      xml += "<row r=\"" + std::to_string(row) + "\">";
    }
    xml += "<c r=\"" + ExcelColumnName(address.second) + std::to_string(row) + "\"";
    if (const auto* text = std::get_if<std::string>(&cell.Value)) {
      xml += " t=\"inlineStr\"><is><t>";
      AppendEscaped(xml, *text);
      xml += "</t></is></c>";
    } else if (const auto* number = std::get_if<double>(&cell.Value)) {
      char buffer[32];
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, *number).ptr;
      xml += "><v>" + std::string(buffer, end) + "</v></c>";
    } else {
      xml += "/>";
    }
  }
  if (row) xml += "</row>";
  return xml + "</sheetData></worksheet>";
}

void BM_BareZipXml(benchmark::State& state) {
  if (!fs::exists(RasterFile())) UpdateDataRaster(RasterFile());
  const TWorkbook raster = TWorkbook::Open(RasterFile());
  const fs::path file = Large().Dir() / "bare.zip";
  for (auto _ : state) {
    std::vector<std::string> parts;
    for (const std::string& name : raster.SheetNames()) parts.push_back(BareSheetXml(*raster.FindSheet(name)));
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
      state.SkipWithError("zip_open failed");
      return;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
      zip_source_t* source = zip_source_buffer(archive, parts[i].data(), parts[i].size(), 0);
      zip_file_add(archive, ("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml").c_str(), source, ZIP_FL_ENC_UTF_8);
    }
    zip_close(archive);
  }
}

BENCHMARK(BM_RasterWrite)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_BareZipXml)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RasterCellsInMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RasterSaveOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RasterRead)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace lirvo

BENCHMARK_MAIN();
