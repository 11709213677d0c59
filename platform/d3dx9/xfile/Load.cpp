// Entry point: header, optional MSZIP layer, the lexer for the encoding, then the parser.
#include <memory>
#include <new>

#include "BinaryLexer.h"
#include "Header.h"
#include "MeshBuilder.h"
#include "Parser.h"
#include "TextLexer.h"
#include "XFile.h"

namespace xfile {

Status Load(const void* data, size_t size, Mesh* out) {
  if (!out) return Status::InvalidData;
  *out = Mesh();
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  Header header;
  if (!ParseHeader(bytes, size, &header)) return Status::InvalidData;
  Status status;
  try {
    std::vector<uint8_t> inflated;
    const unsigned char* body = bytes + kHeaderSize;
    size_t bodySize = size - kHeaderSize;
    if (header.compressed) {
      status = Decompress(body, bodySize, &inflated);
      if (status != Status::Ok) return status;
      body = inflated.data();
      bodySize = inflated.size();
    }
    MeshBuilder builder(out);
    std::unique_ptr<TokenSource> lexer;
    if (header.encoding == Encoding::Text)
      lexer = std::make_unique<TextLexer>(body, bodySize);
    else
      lexer = std::make_unique<BinaryLexer>(body, bodySize, header.doubles);
    Parser parser(lexer.get(), &builder, bodySize);
    status = parser.Run();
    if (status == Status::Ok) {
      builder.Finish();
      if (builder.MeshCount() == 0) status = Status::NoMesh;
    }
  } catch (const std::bad_alloc&) {
    status = Status::OutOfMemory;
  } catch (...) {
    status = Status::InvalidData;
  }
  if (status != Status::Ok) *out = Mesh();
  return status;
}

}  // namespace xfile
