#pragma once
// 16-bit PCM WAV files, for the sample disc's chime and for tests that hand audio to sox.
#include <QByteArray>
#include <QString>
#include <vector>

// Samples -1..1 (clipped); `right` empty for a mono file.
QByteArray WaveBytes16(const std::vector<float>& left, const std::vector<float>& right, int sampleRate);
void SaveWave16(const QString& path, const std::vector<float>& left, const std::vector<float>& right,
                int sampleRate);
