load style
@audio_band
set title "Frequency response at each EQ setting (tube on, input and output 0 dB, 48 kHz host rate, -40 dBFS sine)"
set yrange [-26:6]
set ytics 3
set key bottom right
plot for [c=2:7] data using 1:c with lines lt (c - 1)
