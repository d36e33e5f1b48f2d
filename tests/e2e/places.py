"""Where the controls stand in the three windows, in pixels of each window's client area, and the texts
the test looks for.

The places are the windows' own design places. The pages of the main window's notebook begin below its
tabs; PAGE_ORIGIN is that offset in the Fusion style with the window's 11-pixel font (the session pins the
style), measured once with a QTabWidget of the notebook's size and place.
"""

MAIN_TITLE = "Орвиста 2.11"
STEP1_JPG_ITEM = 3  # "jpg", the fourth item of the main window's filter box, mask "*.jpg;*.jpeg"
TREE_TITLE = "Создание полного дерева"
PARAMS_TITLE = "Задать параметры будущего HTML - файла"
COLOUR_TITLE = "Цвет"

PAGE_ORIGIN = (18, 33)


def centre(left, top, width, height):
    return left + width // 2, top + height // 2


def box(left, top, width, height):
    """A check box is hit on its tick mark, at its left end."""
    return left + 8, top + height // 2


def on_page(point):
    return point[0] + PAGE_ORIGIN[0], point[1] + PAGE_ORIGIN[1]


# The main window.
MAIN_EXIT = centre(16, 432, 75, 25)                               # Button1 "Выход"
STEP1_FILTER = on_page(centre(184, 152, 145, 21))                  # FilterComboBox1
STEP1_FILES = on_page(box(184, 288, 377, 17))                      # CheckBox1
STEP1_FOLDERS = on_page(box(184, 312, 353, 33))                    # CheckBox2
STEP1_TREE = on_page(box(184, 344, 409, 41))                       # CheckBox3
STEP2_PARAMETERS = on_page(centre(8, 104, 75, 25))                 # Button5 "Параметры"
STEP2_QUICK_MAP = on_page(box(96, 360, 281, 17))                   # CheckBox4 "Сформировать HTML - карту"
STEP3_SAVE = on_page(centre(8, 48, 169, 25))                       # Button6 "Сохранить получившийся файл"

# The full-tree window.
TREE_OUTLINE = (16, 32, 273, 425)                                  # DirectoryOutline1
TREE_EXPAND = centre(568, 128, 130, 25)                            # Button2 "Раскрыть"
TREE_FOLDERS = centre(568, 256, 130, 35)                           # Button1 "Сформировать только папковую структуру"
TREE_FULL = centre(568, 296, 130, 35)                              # Button3 "Сформировать включая файлы"

# The parameters window; the controls of GroupBox1 stand within the box, at 16, 8.
GROUP = (16, 8)


def in_group(point):
    return point[0] + GROUP[0], point[1] + GROUP[1]


PARAMS_BG = in_group(centre(112, 16, 105, 25))                     # Button1 "Выбрать" beside "Цвет фона:"
PARAMS_TEXT = in_group(centre(112, 48, 105, 25))                   # Button2, "Цвет шрифта:"
PARAMS_LINK = in_group(centre(112, 80, 105, 25))                   # Button3, "Цвет ссылки:"
PARAMS_VLINK = in_group(centre(112, 128, 107, 25))                 # Button4, "Цвет посещенной ссылки:"
PARAMS_FONT_SIZE = in_group(centre(8, 296, 209, 24))               # ComboBox3, its text
PARAMS_DONE = box(352, 416, 273, 17)                               # CheckBox1 "Все параметры заданы - формируем HTML"
