# the window library
