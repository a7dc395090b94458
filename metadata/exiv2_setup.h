#pragma once
// libexiv2 made ready once, before its first use: the XMP toolkit started and
// the library's own warnings sent to the diagnostic output.
namespace metadata {

void PrepareExiv2();

}  // namespace metadata
