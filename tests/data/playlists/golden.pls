[playlist]
File1=../Music/a b/c.mp3
Title1=Artist - Song
Length1=5
File2=../Music/gone.mp3
Title2=Gone Artist - Gone Song
Length2=61
File3=file://{URLROOT}/Music/two%0Alines.mp3
Title3=Band - Other
Length3=5
NumberOfEntries=3
Version=2
