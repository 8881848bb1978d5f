#pragma once
// The program's icon: a red seal with the character 药 in white, drawn for each size of the hicolor
// theme so that it stays readable down to 16 x 16 (crisp edges and a plain face when small, the
// stamp's uneven edge, worn spots and the brush face when large). `kestrova-disc icon DIR` writes
// DIR/<n>x<n>/apps/kestrova.png for every size.
#include <QImage>
#include <QList>

QList<int> ProgramIconSizes();
QImage DrawProgramIcon(int size);
