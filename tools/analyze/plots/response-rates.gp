load style
@audio_band
set title "Frequency response at four host rates (EQ 4, tube on, input and output 0 dB, -40 dBFS sine)"
set yrange [-26:6]
set ytics 3
set key bottom right
plot for [i=0:3] data index i using 1:2 with lines lt (i + 1)
