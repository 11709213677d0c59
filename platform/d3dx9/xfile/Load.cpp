// Entry point: header, optional MSZIP layer, the lexer for the encoding, then the parser.
// A compressed binary body is parsed while it is being inflated.
#include <memory>
#include <new>

#include "BinaryLexer.h"
#include "Header.h"
#include "Inflation.h"
#include "MeshBuilder.h"
#include "Parser.h"
#include "TextLexer.h"
#include "XFile.h"

namespace xfile {
namespace {

// What a load needs only while it runs, kept per thread for the next one.
struct Scratch {
  RawMesh raw;
  MeshBuilder::Scratch builder;
};

struct ScratchLease {
  Scratch& s;
  ~ScratchLease() {
    s.raw.ClearKeepingModest();
    s.builder.ClearKeepingModest();
  }
};

}  // namespace

Status Load(const void* data, size_t size, Mesh* out) {
  if (!out) return Status::InvalidData;
  out->Clear();
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  Header header;
  if (!ParseHeader(bytes, size, &header)) return Status::InvalidData;
  Status status;
  Inflation inflation;
  try {
    const unsigned char* body = bytes + kHeaderSize;
    size_t bodySize = size - kHeaderSize;
    const bool binary = header.encoding != Encoding::Text;
    if (header.compressed) {
      status = inflation.Open(body, bodySize);
      if (status != Status::Ok) return status;
      if (binary) {
        inflation.Start();
      } else {
        status = inflation.Run();
        if (status != Status::Ok) return status;
      }
      body = inflation.data();
      bodySize = inflation.size();
    }
    thread_local Scratch scratch;
    ScratchLease lease{scratch};
    MeshBuilder builder(out, &scratch.builder);
    std::unique_ptr<TokenSource> lexer;
    if (!binary)
      lexer = std::make_unique<TextLexer>(body, bodySize);
    else if (header.compressed)
      lexer = std::make_unique<BinaryLexer>(&inflation, header.doubles);
    else
      lexer = std::make_unique<BinaryLexer>(body, bodySize, header.doubles);
    Parser parser(lexer.get(), &builder, bodySize, &scratch.raw);
    status = parser.Run();
    // A body that did not inflate is bad data whatever the parser made of the part it saw.
    if (header.compressed) {
      const Status inflated = inflation.Finish(status != Status::Ok);
      if (inflated != Status::Ok) status = inflated;
    }
    if (status == Status::Ok) {
      builder.Finish();
      if (builder.MeshCount() == 0) status = Status::NoMesh;
    }
  } catch (const std::bad_alloc&) {
    status = Status::OutOfMemory;
  } catch (...) {
    status = Status::InvalidData;
  }
  if (status != Status::Ok) out->Clear();
  return status;
}

}  // namespace xfile
