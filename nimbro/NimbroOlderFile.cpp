/*
 * Reads one .pbc file and runs noise estimate, defect search and event detection on its samples.
 * The order is fixed, since the defect search needs the noise level and the event detection needs
 * both.
 */
#include "Nimbro.h"

#include "PBCFile.h"

#include <cstdio>

int Nimbro::processQuillonRawFile(const QString& path, QList<unsigned short>& bins, double& out1,
    QList<double>& noiseList, double& threshold, double& out2, double& detectedEventPhotons,
    QList<int>& events, double& out3)
{
    Q_UNUSED(out1);
    Q_UNUSED(out2);
    Q_UNUSED(out3);
    // Cleared before the first check, so a failed call leaves no results of an earlier file.
    bins.clear();
    noiseList.clear();
    events.clear();
    if (path.lastIndexOf(QLatin1String(".pbc"), -1, Qt::CaseInsensitive) < 0) {
        std::printf("%s: Not a photon-count file %s\n", "Nimbro", path.toLocal8Bit().constData());
        return PhotonCountFileWrongPath;
    }
    PBCFile file;
    const int read = readPhotonCountFile(path, file);
    // The reader's own code goes back unchanged, with bins still empty.
    if (read != 0)
        return read;

    // The stages' own outputs stay here; the caller gets the threshold and the event photons.
    double noiseLevel = 0.0, noiseSd = 0.0;
    QList<double> levels;
    const int estimate = estimateNoiseLevel(file.samples, SampleBins, noiseLevel, noiseSd, levels);
    if (estimate != 0) {
        std::printf("%s: failed to estimate noise level\n", "Nimbro");
        std::printf("%s: failed to detecMolecules\n", "Nimbro");
    } else {
        DetectedDefects defects;
        detectDefects(file.samples, noiseLevel, defects);
        double detectedEvents = 0.0, eventPhotons = 0.0;
        QList<int> positions;
        QList<double> thresholds;
        detectMolecules(file.samples, defects, levels, noiseLevel, detectedEvents, detectedEventPhotons,
            eventPhotons, positions, threshold, thresholds);
    }
    // Moved only after the last stage has read the samples. A failed estimate still hands them
    // over, along with its code.
    bins = std::move(file.samples);
    return estimate;
}
