// Pictures a hostile picture server answers with, made at run time so no large file is
// kept: each is small on the wire and costs a reader that accepts it far more than its size.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>

namespace HostilePictures {

// The SVG that announces 16x16 and inflates to `inflatedBytes` (most of it white space
// inside the root element), compressed with gzip as an ".svgz" file; at the default,
// about 1.5 MB that inflate to about 1.5 GB. Made once per size and process.
QByteArray svgzBomb(qint64 inflatedBytes = 1500LL * 1000 * 1000);
// About 2.6 KB of plain SVG, 16x16, that draws one group of text through three levels of
// nested <use>, each repeating the level below 36 times: some 47,000 texts laid out.
QByteArray nestedUseSvg();
// A progressive JPEG of one colour as Qt's writer makes it (ten scans); given more `scans`,
// its last scan, a refinement pass over the whole picture of a few bytes, is repeated until
// it has that many. Each repeat is one more pass for the decoder, so the time to decode grows
// with scans times pixels while the picture decoded stays the same. Made once per shape and
// process.
QByteArray progressiveJpeg(QSize size, QColor colour, int scans = 0);
// A small SVG that draws at once: bytes of another format than the address or the content
// type says.
QByteArray plainSvg();

} // namespace HostilePictures
