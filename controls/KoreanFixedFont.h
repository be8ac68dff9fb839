#pragma once

#include <QFont>

// The fixed-pitch Korean font that stands in for "굴림체": the first installed of GulimChe,
// NanumGothicCoding, D2Coding and Noto Sans Mono CJK KR, else the system's fixed font.
QFont KoreanFixedFont(int pixelSize);
