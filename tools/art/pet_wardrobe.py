#!/usr/bin/env python3
"""The wardrobe's tops and bottoms: one table of designs, drawn on the pet and in the shop.

    python3 tools/art/pet_wardrobe.py [--check]      the shop pictures (images/shop/wardrobe/); with
                                                      --check also the rows and names below
    python3 tools/art/pet_wardrobe.py --rows          also rewrite the clothes and bottoms rows of
                                                      assets/data/items_def_wardrobe.json and their
                                                      names in the seven language tables

The pet's pieces are painters for pet_art.py (`pieces`), which writes them with the skeleton.
A top is a torso in the slot "top"; its sleeves, when it has them, stand in for the upper arms
("l_arm_up", "r_arm_up"), so a sleeve ends at the elbow. Bottoms sit over the belly (the slot
"doctor_body", under a top, so both show); their legs stand in for the thighs and, for long
trousers, the shins. A skirt flares over the belly and its two panels stand in for the thighs
down to the hem. The shop shows the torso and the belly piece cut from the same drawings, with
a sleeve, a trouser leg and a trouser cuff of the paper doll's size.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import svg  # noqa: E402
from svg import fixed  # noqa: E402
from pet_canvas import Canvas  # noqa: E402

ROOT = svg.ROOT
PAL = svg.palette()['wardrobe']
INK_RGB = (50, 32, 24)
INK = fixed(*INK_RGB)
W = 5  # the pet's outline width, skeleton units


def rgb(name):
    c = PAL[name]
    return tuple(int(c[i:i + 2], 16) for i in (1, 3, 5))


def shade(c, k):
    return tuple(max(0, min(255, int(v * k + 0.5))) for v in c)


def light(c, k=0.35):
    return tuple(int(v + (255 - v) * k + 0.5) for v in c)


def hexs(c):
    return '#%02x%02x%02x' % c


# ---- the designs: (kind, main colour, accent colour, pattern, names eng, deu, fra, spa, ita, por, ptb) ----
# Top kinds: shirt, blouse, polo, tee, jersey, tank, vest, hoodie, jumper, cardigan, jacket, puffer,
# coat, sailor, tux, chef, wrap, hero, dress, sundress, tutu.
# Patterns: plain, stripes, vstripes, dots, check, flowers, stars, sequins, zigzag, rainbow, blobs, heart,
# star, band, quilt.
CLOTHES = [
    ('shirt', 'blue', 'white', 'plain', 'Blue Shirt', 'Blaues Hemd', 'Chemise bleue', 'Camisa azul', 'Camicia blu', 'Camisa azul', 'Camisa azul'),
    ('hoodie', 'green', 'white', 'plain', 'Green Hoodie', 'Grüner Kapuzenpulli', 'Sweat vert', 'Sudadera verde', 'Felpa verde', 'Hoodie verde', 'Moletom verde'),
    ('tank', 'yellow', 'white', 'plain', 'Yellow Top', 'Gelbes Oberteil', 'Haut jaune', 'Top amarillo', 'Maglia gialla', 'Top amarelo', 'Blusa amarela'),
    ('shirt', 'purple', 'white', 'plain', 'Purple Shirt', 'Lila Hemd', 'Chemise violette', 'Camisa morada', 'Camicia viola', 'Camisa roxa', 'Camisa roxa'),
    ('jersey', 'orange', 'white', 'band', 'Orange Jersey', 'Oranges Trikot', 'Maillot orange', 'Camiseta naranja', 'Maglia arancione', 'Camisola laranja', 'Camiseta laranja'),
    ('jumper', 'teal', 'white', 'plain', 'Teal Jumper', 'Türkiser Pulli', 'Pull turquoise', 'Jersey turquesa', 'Maglione turchese', 'Camisola turquesa', 'Suéter turquesa'),
    ('jacket', 'pink', 'white', 'plain', 'Pink Jacket', 'Rosa Jacke', 'Veste rose', 'Chaqueta rosa', 'Giacca rosa', 'Casaco cor-de-rosa', 'Jaqueta rosa'),
    ('vest', 'grey', 'white', 'plain', 'Grey Vest', 'Graue Weste', 'Gilet gris', 'Chaleco gris', 'Gilet grigio', 'Colete cinzento', 'Colete cinza'),
    ('tee', 'red', 'white', 'stripes', 'Red Striped T-Shirt', 'Rotes Ringelshirt', 'T-shirt rayé rouge', 'Camiseta rayada', 'Maglietta a righe', 'T-shirt às riscas', 'Camiseta listrada'),
    ('polo', 'navy', 'white', 'plain', 'Navy Polo Shirt', 'Navy-Poloshirt', 'Polo bleu marine', 'Polo azul marino', 'Polo blu navy', 'Polo azul-marinho', 'Polo azul-marinho'),
    ('tee', 'white', 'grey', 'plain', 'White T-Shirt', 'Weißes T-Shirt', 'T-shirt blanc', 'Camiseta blanca', 'Maglietta bianca', 'T-shirt branca', 'Camiseta branca'),
    ('tee', 'black', 'grey', 'plain', 'Black T-Shirt', 'Schwarzes T-Shirt', 'T-shirt noir', 'Camiseta negra', 'Maglietta nera', 'T-shirt preta', 'Camiseta preta'),
    ('coat', 'yellow', 'navy', 'plain', 'Yellow Raincoat', 'Gelber Regenmantel', 'Ciré jaune', 'Chubasquero', 'Impermeabile giallo', 'Impermeável', 'Capa amarela'),
    ('jacket', 'denim', 'white', 'plain', 'Denim Jacket', 'Jeansjacke', 'Veste en jean', 'Cazadora vaquera', 'Giacca di jeans', 'Casaco de ganga', 'Jaqueta jeans'),
    ('jacket', 'black', 'grey', 'plain', 'Leather Jacket', 'Lederjacke', 'Blouson en cuir', 'Chaqueta de cuero', 'Giubbotto di pelle', 'Casaco de cabedal', 'Jaqueta de couro'),
    ('jumper', 'navy', 'white', 'stripes', 'Striped Jumper', 'Gestreifter Pulli', 'Pull rayé', 'Jersey de rayas', 'Maglione a righe', 'Camisola às riscas', 'Suéter listrado'),
    ('shirt', 'red', 'black', 'check', 'Checked Shirt', 'Kariertes Hemd', 'Chemise à carreaux', 'Camisa de cuadros', 'Camicia a quadri', 'Camisa xadrez', 'Camisa xadrez'),
    ('shirt', 'teal', 'yellow', 'flowers', 'Flower Shirt', 'Blumenhemd', 'Chemise à fleurs', 'Camisa de flores', 'Camicia a fiori', 'Camisa de flores', 'Camisa florida'),
    ('shirt', 'gold', 'white', 'sequins', 'Glitter Disco Shirt', 'Glitzer-Discohemd', 'Chemise pailletée', 'Camisa brillante', 'Camicia glitter', 'Camisa brilhante', 'Camisa brilhante'),
    ('polo', 'green', 'white', 'plain', 'Green Polo Shirt', 'Grünes Poloshirt', 'Polo vert', 'Polo verde', 'Polo verde', 'Polo verde', 'Camisa polo verde'),
    ('hoodie', 'pink', 'white', 'plain', 'Pink Hoodie', 'Rosa Kapuzenpulli', 'Sweat rose', 'Sudadera rosa', 'Felpa rosa', 'Hoodie rosa', 'Moletom rosa'),
    ('hoodie', 'grey', 'white', 'plain', 'Grey Hoodie', 'Grauer Kapuzenpulli', 'Sweat gris à capuche', 'Sudadera gris', 'Felpa grigia', 'Hoodie cinzento', 'Moletom cinza'),
    ('tank', 'orange', 'white', 'plain', 'Orange Tank Top', 'Oranges Trägertop', 'Débardeur orange', 'Tirantes naranja', 'Canotta arancione', 'Top de alças laranja', 'Regata laranja'),
    ('tank', 'sky', 'white', 'stripes', 'Striped Tank Top', 'Gestreiftes Top', 'Débardeur rayé', 'Tirantes a rayas', 'Canotta a righe', 'Top às riscas', 'Regata listrada'),
    ('cardigan', 'beige', 'brown', 'plain', 'Cosy Cardigan', 'Strickjacke', 'Gilet douillet', 'Rebeca calentita', 'Cardigan morbido', 'Casaco de malha', 'Cardigã'),
    ('jumper', 'red', 'white', 'zigzag', 'Christmas Jumper', 'Weihnachtspulli', 'Pull de Noël', 'Jersey navideño', 'Maglione di Natale', 'Camisola de Natal', 'Suéter de Natal'),
    ('jumper', 'green', 'white', 'dots', 'Snowflake Jumper', 'Schneeflockenpulli', 'Pull flocons de neige', 'Jersey nevado', 'Maglione invernale', 'Camisola de neve', 'Suéter de neve'),
    ('jumper', 'cream', 'beige', 'plain', 'Knitted Jumper', 'Strickpulli', 'Pull en tricot', 'Jersey de punto', 'Maglione di lana', 'Camisola de malha', 'Suéter de tricô'),
    ('sailor', 'white', 'navy', 'plain', 'Sailor Top', 'Matrosenshirt', 'Marinière', 'Camisa de marinero', 'Maglia da marinaio', 'Blusa de marinheiro', 'Blusa de marinheiro'),
    ('tux', 'black', 'white', 'plain', 'Tuxedo Jacket', 'Smokingjacke', 'Veste de smoking', 'Esmoquin', 'Giacca da smoking', 'Casaco de smoking', 'Paletó de smoking'),
    ('coat', 'white', 'sky', 'plain', 'Lab Coat', 'Laborkittel', 'Blouse blanche', 'Bata de laboratorio', 'Camice bianco', 'Bata de laboratório', 'Jaleco de laboratório'),
    ('chef', 'white', 'grey', 'plain', 'Chef\'s Jacket', 'Kochjacke', 'Veste de cuisinier', 'Chaqueta de chef', 'Giacca da cuoco', 'Jaleca de chef', 'Dólmã de chef'),
    ('jersey', 'green', 'white', 'vstripes', 'Football Shirt', 'Fußballtrikot', 'Maillot de foot', 'Camiseta de fútbol', 'Maglia da calcio', 'Camisola de futebol', 'Camisa de futebol'),
    ('tank', 'orange', 'navy', 'band', 'Basketball Vest', 'Basketballtrikot', 'Maillot de basket', 'Camiseta de basket', 'Canotta da basket', 'Camisola de basket', 'Regata de basquete'),
    ('hero', 'red', 'yellow', 'star', 'Superhero Top', 'Superheldenshirt', 'Haut de super-héros', 'Top de superhéroe', 'Maglia da supereroe', 'Top de super-herói', 'Blusa de herói'),
    ('tee', 'white', 'black', 'stripes', 'Pirate Stripes', 'Piratenringel', 'Rayures de pirate', 'Rayas de pirata', 'Righe da pirata', 'Riscas de pirata', 'Listras de pirata'),
    ('dress', 'purple', 'white', 'plain', 'Purple Dress', 'Lila Kleid', 'Robe violette', 'Vestido morado', 'Vestito viola', 'Vestido roxo', 'Vestido roxo'),
    ('dress', 'red', 'white', 'dots', 'Red Polka Dot Dress', 'Rotes Punktekleid', 'Robe rouge à pois', 'Vestido de lunares', 'Vestito rosso a pois', 'Vestido às bolinhas', 'Vestido de bolinhas'),
    ('sundress', 'yellow', 'white', 'plain', 'Yellow Sundress', 'Gelbes Sommerkleid', 'Robe d\'été jaune', 'Vestido amarillo', 'Prendisole giallo', 'Vestido amarelo', 'Vestido amarelo'),
    ('dress', 'sky', 'white', 'sequins', 'Blue Party Dress', 'Blaues Partykleid', 'Robe de fête bleue', 'Vestido de fiesta', 'Vestito da festa blu', 'Vestido de festa azul', 'Vestido de festa azul'),
    ('tutu', 'pink', 'white', 'plain', 'Pink Tutu Dress', 'Rosa Tutukleid', 'Robe tutu rose', 'Vestido de tutú rosa', 'Vestito tutù rosa', 'Vestido de tutu', 'Vestido de tutu rosa'),
    ('sundress', 'mint', 'pink', 'flowers', 'Flowery Dress', 'Blumenkleid', 'Robe d\'été fleurie', 'Vestido de flores', 'Vestito estivo a fiori', 'Vestido florido', 'Vestido florido'),
    ('dress', 'black', 'white', 'plain', 'Black Evening Dress', 'Abendkleid', 'Robe de soirée noire', 'Vestido de noche', 'Abito da sera nero', 'Vestido de noite', 'Vestido preto'),
    ('dress', 'teal', 'white', 'stripes', 'Striped Dress', 'Gestreiftes Kleid', 'Robe rayée', 'Vestido de rayas', 'Vestito a righe', 'Vestido às riscas', 'Vestido listrado'),
    ('blouse', 'mint', 'white', 'plain', 'Mint Blouse', 'Mintgrüne Bluse', 'Chemisier menthe', 'Blusa verde menta', 'Camicetta menta', 'Blusa verde-menta', 'Blusa verde-menta'),
    ('blouse', 'lemon', 'white', 'dots', 'Lemon Blouse', 'Zitronengelbe Bluse', 'Chemisier citron', 'Blusa amarillo limón', 'Camicetta limone', 'Blusa amarelo-limão', 'Blusa amarelo-limão'),
    ('vest', 'brown', 'gold', 'plain', 'Brown Waistcoat', 'Braune Weste', 'Gilet marron', 'Chaleco marrón', 'Panciotto marrone', 'Colete castanho', 'Colete marrom'),
    ('vest', 'red', 'green', 'check', 'Tartan Waistcoat', 'Schottenweste', 'Gilet écossais', 'Chaleco escocés', 'Panciotto scozzese', 'Colete escocês', 'Colete escocês'),
    ('jacket', 'olive', 'orange', 'plain', 'Bomber Jacket', 'Bomberjacke', 'Blouson aviateur', 'Cazadora bomber', 'Bomber', 'Casaco bomber', 'Jaqueta bomber'),
    ('jacket', 'red', 'white', 'vstripes', 'Racing Jacket', 'Rennjacke', 'Veste de course', 'Chaqueta de piloto', 'Giacca da corsa', 'Casaco de corrida', 'Jaqueta de corrida'),
    ('puffer', 'sky', 'white', 'quilt', 'Puffer Jacket', 'Daunenjacke', 'Doudoune', 'Plumífero', 'Piumino', 'Casaco almofadado', 'Jaqueta puffer'),
    ('coat', 'brown', 'gold', 'plain', 'Winter Coat', 'Wintermantel', 'Manteau d\'hiver', 'Abrigo de invierno', 'Cappotto invernale', 'Casaco de inverno', 'Casaco de inverno'),
    ('coat', 'teal', 'white', 'plain', 'Teal Raincoat', 'Regenjacke', 'Ciré turquoise', 'Impermeable', 'Cerata turchese', 'Capa de chuva', 'Capa turquesa'),
    ('wrap', 'white', 'black', 'plain', 'Karate Jacket', 'Karatejacke', 'Veste de karaté', 'Chaqueta de kárate', 'Giacca da karate', 'Casaco de karaté', 'Quimono de caratê'),
    ('shirt', 'sky', 'white', 'dots', 'Spotty Pyjama Top', 'Punkte-Pyjama', 'Pyjama à pois', 'Pijama de lunares', 'Pigiama a pois', 'Pijama às bolinhas', 'Pijama de bolinhas'),
    ('shirt', 'navy', 'yellow', 'stars', 'Starry Pyjama Top', 'Sternen-Pyjama', 'Pyjama étoilé', 'Pijama de estrellas', 'Pigiama a stelle', 'Pijama às estrelas', 'Pijama de estrelas'),
    ('jumper', 'white', 'red', 'rainbow', 'Rainbow Jumper', 'Regenbogenpulli', 'Pull arc-en-ciel', 'Jersey arcoíris', 'Maglia arcobaleno', 'Camisola arco-íris', 'Suéter arco-íris'),
    ('jumper', 'purple', 'lemon', 'zigzag', 'Zigzag Jumper', 'Zickzackpulli', 'Pull à zigzags', 'Jersey de zigzag', 'Maglione a zigzag', 'Camisola ondulada', 'Suéter zigue-zague'),
    ('tee', 'white', 'red', 'heart', 'Heart T-Shirt', 'Herz-T-Shirt', 'T-shirt cœur', 'Camiseta de corazón', 'Maglietta con cuore', 'T-shirt com coração', 'Camiseta de coração'),
    ('tee', 'blue', 'gold', 'star', 'Star T-Shirt', 'Stern-T-Shirt', 'T-shirt étoile', 'Camiseta de estrella', 'Maglietta con stella', 'T-shirt com estrela', 'Camiseta de estrela'),
    ('shirt', 'olive', 'brown', 'blobs', 'Camouflage Shirt', 'Tarnhemd', 'Chemise camouflage', 'Camisa de camuflaje', 'Camicia mimetica', 'Camisa camuflada', 'Camisa camuflada'),
    ('shirt', 'denim', 'white', 'check', 'Cowboy Shirt', 'Cowboyhemd', 'Chemise de cow-boy', 'Camisa vaquera', 'Camicia da cowboy', 'Camisa de cowboy', 'Camisa de caubói'),
    ('tank', 'red', 'white', 'band', 'Lifeguard Top', 'Bademeister-Shirt', 'Haut de sauveteur', 'Top de socorrista', 'Canotta da bagnino', 'Top salva-vidas', 'Regata salva-vidas'),
    ('jersey', 'sky', 'white', 'band', 'Sports Shirt', 'Sportshirt', 'Maillot de sport', 'Camiseta deportiva', 'Maglia sportiva', 'Camisola desportiva', 'Camiseta esportiva'),
    ('hoodie', 'navy', 'white', 'stars', 'Starry Hoodie', 'Sternen-Kapuzenpulli', 'Sweat étoilé', 'Sudadera de estrellas', 'Felpa con stelle', 'Hoodie com estrelas', 'Moletom de estrelas'),
    ('blouse', 'pink', 'white', 'flowers', 'Flowery Blouse', 'Blumenbluse', 'Chemisier fleuri', 'Blusa de flores', 'Camicetta a fiori', 'Blusa florida', 'Blusa florida'),
    ('cardigan', 'teal', 'white', 'dots', 'Spotty Cardigan', 'Gepunktete Strickjacke', 'Gilet à pois', 'Rebeca de lunares', 'Cardigan a pois', 'Casaco às bolinhas', 'Cardigã de bolinhas'),
]

# Bottom kinds: trousers, flares, shorts, skirt, tutu.
BOTTOMS = [
    ('trousers', 'denim', 'white', 'plain', 'Blue Jeans', 'Blue Jeans', 'Jean bleu', 'Vaqueros', 'Jeans', 'Calças de ganga', 'Calça jeans'),
    ('shorts', 'khaki', 'brown', 'plain', 'Shorts', 'Shorts', 'Short', 'Pantalón corto', 'Pantaloncini', 'Calções', 'Bermuda'),
    ('trousers', 'grey', 'red', 'check', 'Checked Trousers', 'Karohose', 'Pantalon à carreaux', 'Pantalón de cuadros', 'Pantaloni a quadri', 'Calças xadrez', 'Calça xadrez'),
    ('trousers', 'navy', 'white', 'band', 'Tracksuit Bottoms', 'Jogginghose', 'Pantalon de jogging', 'Pantalón de chándal', 'Pantaloni della tuta', 'Calças de treino', 'Calça de moletom'),
    ('trousers', 'black', 'grey', 'plain', 'Black Trousers', 'Schwarze Hose', 'Pantalon noir', 'Pantalón negro', 'Pantaloni neri', 'Calças pretas', 'Calça preta'),
    ('flares', 'purple', 'white', 'sequins', 'Glitter Flares', 'Glitzer-Schlaghose', 'Pattes d\'eph', 'Pantalón campana', 'Pantaloni a zampa', 'Boca de sino', 'Calça boca de sino'),
    ('shorts', 'olive', 'brown', 'pocket', 'Cargo Shorts', 'Cargoshorts', 'Short cargo', 'Bermudas cargo', 'Bermuda cargo', 'Calções cargo', 'Bermuda cargo'),
    ('shorts', 'denim', 'white', 'plain', 'Denim Shorts', 'Jeansshorts', 'Short en jean', 'Shorts vaqueros', 'Shorts di jeans', 'Calções de ganga', 'Short jeans'),
    ('skirt', 'red', 'white', 'plain', 'Red Skirt', 'Roter Rock', 'Jupe rouge', 'Falda roja', 'Gonna rossa', 'Saia vermelha', 'Saia vermelha'),
    ('skirt', 'navy', 'white', 'pleats', 'Pleated Skirt', 'Faltenrock', 'Jupe plissée', 'Falda plisada', 'Gonna a pieghe', 'Saia plissada', 'Saia plissada'),
    ('skirt', 'red', 'green', 'check', 'Tartan Skirt', 'Schottenrock', 'Jupe écossaise', 'Falda escocesa', 'Gonna scozzese', 'Saia escocesa', 'Saia xadrez escocesa'),
    ('tutu', 'pink', 'white', 'plain', 'Pink Tutu', 'Rosa Tutu', 'Tutu rose', 'Tutú rosa', 'Tutù rosa', 'Tutu cor-de-rosa', 'Tutu rosa'),
    ('skirt', 'lemon', 'white', 'dots', 'Polka Dot Skirt', 'Gepunkteter Rock', 'Jupe à pois', 'Falda de lunares', 'Gonna a pois', 'Saia às bolinhas', 'Saia de bolinhas'),
    ('trousers', 'purple', 'white', 'stripes', 'Striped Leggings', 'Geringelte Leggings', 'Legging rayé', 'Mallas de rayas', 'Leggings a righe', 'Leggings às riscas', 'Legging listrada'),
    ('trousers', 'brown', 'beige', 'vstripes', 'Corduroy Trousers', 'Cordhose', 'Pantalon velours', 'Pantalón de pana', 'Velluto a coste', 'Calças bombazina', 'Calça de veludo'),
    ('trousers', 'beige', 'brown', 'plain', 'Chinos', 'Chinohose', 'Chino', 'Pantalón chino', 'Pantaloni chino', 'Calças chino', 'Calça chino'),
    ('trousers', 'sky', 'white', 'dots', 'Pyjama Bottoms', 'Schlafanzughose', 'Bas de pyjama', 'Pantalón de pijama', 'Pantaloni pigiama', 'Calças de pijama', 'Calça de pijama'),
    ('shorts', 'teal', 'white', 'zigzag', 'Swimming Shorts', 'Badeshorts', 'Short de bain', 'Bañador', 'Costume da bagno', 'Calções de banho', 'Bermuda de praia'),
    ('trousers', 'charcoal', 'black', 'pocket', 'Cargo Trousers', 'Cargohose', 'Pantalon cargo', 'Pantalón cargo', 'Pantaloni cargo', 'Calças cargo', 'Calça cargo'),
    ('trousers', 'white', 'grey', 'plain', 'White Trousers', 'Weiße Hose', 'Pantalon blanc', 'Pantalón blanco', 'Pantaloni bianchi', 'Calças brancas', 'Calça branca'),
    ('shorts', 'white', 'red', 'rainbow', 'Rainbow Shorts', 'Regenbogenshorts', 'Short arc-en-ciel', 'Shorts arcoíris', 'Shorts arcobaleno', 'Calções arco-íris', 'Short arco-íris'),
    ('shorts', 'blue', 'white', 'band', 'Sports Shorts', 'Sporthose', 'Short de sport', 'Shorts deportivos', 'Pantaloncini sportivi', 'Calções desportivos', 'Short esportivo'),
]

LANGS = ['eng', 'deu', 'fra', 'spa', 'ita', 'por', 'ptb']
SLEEVED = {'shirt', 'blouse', 'polo', 'tee', 'jersey', 'hoodie', 'jumper', 'cardigan', 'jacket', 'puffer', 'coat',
           'sailor', 'tux', 'chef', 'wrap', 'hero', 'dress'}
DRESSES = {'dress', 'sundress', 'tutu'}
LONG = {'coat', 'wrap'}  # tops that reach down over the hips
LEGGED = {'trousers', 'flares'}
SKIRTS = {'skirt', 'tutu'}
RAINBOW = ['red', 'orange', 'lemon', 'green', 'sky', 'purple']


# ---- geometry in world units (y up) ----
def ellipse_pts(cx, cy, rx, ry, n=40):
    return [(cx + rx * math.cos(2 * math.pi * i / n), cy + ry * math.sin(2 * math.pi * i / n)) for i in range(n)]


def cut(poly, y0, keep='above'):
    """The part of a convex polygon above (or below) the line y = y0."""
    inside = (lambda p: p[1] >= y0) if keep == 'above' else (lambda p: p[1] <= y0)
    out = []
    for a, b in zip(poly, poly[1:] + poly[:1]):
        if inside(a):
            out.append(a)
        if inside(a) != inside(b):
            t = (y0 - a[1]) / (b[1] - a[1])
            out.append((a[0] + t * (b[0] - a[0]), y0))
    return out


BODY = (-15, 235, 126, 86)   # the belly, a little wider than the fur's
CHEST = (45, 300, 71, 81)
HEM = 177                    # where a top ends
WAIST = 213                  # where bottoms begin
SKIRT_HEM = 122
DRESS_HEM = 131              # a dress ends inside its drawing, whose lower edge is y 125
THIGH = {'l': -45, 'r': -75}  # thigh centres (x), at y 165, radii 50 by 60
SHIN = {'l': -50, 'r': -80}
ARM = {'l': 45, 'r': 80}
SIDE_SHADE = {'l': 0.82, 'r': 1.0}


def pattern(c, kind, main, acc, region, box):
    """Draws the pattern over the region (a list of polygons), inside the box (x0, y0, x1, y1)."""
    x0, y0, x1, y1 = box
    p, a = fixed(*main), fixed(*acc)
    with c.inside(*region):
        if kind == 'stripes':
            y = y0 + 8
            while y < y1:
                c.polygon([(x0, y), (x1, y), (x1, y + 13), (x0, y + 13)], a)
                y += 30
        elif kind == 'vstripes':
            x = x0 + 10
            while x < x1:
                c.polygon([(x, y0), (x + 14, y0), (x + 14, y1), (x, y1)], a)
                x += 34
        elif kind == 'rainbow':
            y, i = y0, 0
            while y < y1:
                c.polygon([(x0, y), (x1, y), (x1, y + 16), (x0, y + 16)], fixed(*rgb(RAINBOW[i % 6])))
                y += 16
                i += 1
        elif kind == 'check':
            dark = fixed(*shade(main, 0.7))
            x = x0
            while x < x1:
                c.polygon([(x, y0), (x + 16, y0), (x + 16, y1), (x, y1)], dark, alpha=0.6)
                x += 40
            y = y0
            while y < y1:
                c.polygon([(x0, y), (x1, y), (x1, y + 16), (x0, y + 16)], dark, alpha=0.6)
                y += 40
            x = x0 + 30
            while x < x1:
                c.polygon([(x, y0), (x + 4, y0), (x + 4, y1), (x, y1)], a)
                x += 40
        elif kind in ('dots', 'sequins', 'stars', 'flowers', 'blobs'):
            row = 0
            y = y0 + 14
            while y < y1:
                x = x0 + (22 if row % 2 else 4)
                while x < x1:
                    if kind == 'dots':
                        c.ellipse(x, y, 8, 8, a)
                    elif kind == 'sequins':
                        c.ellipse(x, y, 6, 6, fixed(*light(main, 0.55)))
                        c.ellipse(x + 18, y + 9, 4, 4, a, alpha=0.8)
                    elif kind == 'stars':
                        c.polygon(star(x, y, 10, 4.5), a)
                    elif kind == 'flowers':
                        for k in range(5):
                            ang = math.radians(90 + 72 * k)
                            c.ellipse(x + 8 * math.cos(ang), y + 8 * math.sin(ang), 6, 6, fixed(*light(acc, 0.2)))
                        c.ellipse(x, y, 4.5, 4.5, fixed(*rgb('orange')))
                    else:
                        c.ellipse(x, y, 16, 10, fixed(*shade(main, 0.7)))
                        c.ellipse(x + 20, y - 9, 9, 7, a, alpha=0.9)
                    x += 36
                y += 26
                row += 1
        elif kind == 'zigzag':
            for yy in range(int(y0) + 30, int(y1), 48):
                pts = [(x0 + 18 * i, yy + (9 if i % 2 else -9)) for i in range(int((x1 - x0) / 18) + 2)]
                c.line(pts, 4.5, a)
        elif kind == 'quilt':
            for yy in range(int(y0) + 24, int(y1), 26):
                c.line([(x0, yy), (x1, yy)], 2.2, fixed(*shade(main, 0.75)))
        elif kind == 'pleats':
            for xx in range(int(x0) + 20, int(x1), 26):
                c.line([(xx, y1), (xx - 6, y0)], 2, fixed(*shade(main, 0.7)))


def star(x, y, r, ri):
    pts = []
    for k in range(10):
        ang = math.radians(90 + 36 * k)
        rr = r if k % 2 == 0 else ri
        pts.append((x + rr * math.cos(ang), y + rr * math.sin(ang)))
    return pts


def heart(x, y, s):
    pts = []
    for i in range(40):
        t = 2 * math.pi * i / 40
        pts.append((x + s * 16 * math.sin(t) ** 3 / 16,
                    y + s * (13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)) / 16))
    return pts


def mass(c, region, paint):
    """The polygons drawn as one mass: the outline round all of them, then the fill."""
    for poly in region:
        c.polygon(poly, INK, INK, W * 2)
    for poly in region:
        c.polygon(poly, paint)


# ---- tops ----
def torso_region(kind):
    hem = 150 if kind in LONG else HEM
    body = cut(ellipse_pts(*BODY), hem, 'above')
    chest = ellipse_pts(*CHEST)
    if kind in DRESSES:
        flare = [(-133, 205), (106, 205), (134, DRESS_HEM + 6), (122, DRESS_HEM), (-148, DRESS_HEM), (-158, DRESS_HEM + 6)]
        return [body, chest, flare]
    return [body, chest]


def draw_top(c, d):
    kind, main_n, acc_n, pat = d[:4]
    main, acc = rgb(main_n), rgb(acc_n)
    m, a, ink = fixed(*main), fixed(*acc), INK
    edge = fixed(*shade(main, 0.6))
    region = torso_region(kind)
    mass(c, region, m)
    pattern(c, pat, main, acc, region, (-165, 115, 145, 385))
    # one lighter shape towards the top left
    with c.inside(*region):
        c.ellipse(10, 300, 46, 28, fixed(*light(main)), alpha=0.55)
    if kind == 'tutu':
        pts = []
        for i in range(15):
            x = -158 + i * 20
            pts += [(x, DRESS_HEM + 14), (x + 10, DRESS_HEM + 2)]
        c.line(pts, 4, fixed(*light(main, 0.5)))
        c.capsule(-132, 205, 104, 205, 7, fixed(*light(main, 0.5)))
    if kind in DRESSES:
        c.capsule(-128, 207, 100, 207, 6, edge)  # the waist seam
    elif kind == 'jersey' or pat == 'band':
        with c.inside(*region):
            c.polygon([(-170, 236), (150, 236), (150, 254), (-170, 254)], a)
    # kinds' own details
    front = [(102, 340), (108, 300), (110, 260), (105, 220), (96, HEM + 6)]
    if kind in ('shirt', 'blouse', 'polo', 'coat', 'chef'):
        c.line(front, 2.5, edge)
        for x, y in front[1:4] + ([front[4]] if kind == 'coat' else []):
            c.ellipse(x - 8, y, 5.5, 5.5, a if kind != 'shirt' else fixed(*light(main, 0.6)), ink, 2)
    if kind in ('shirt', 'polo', 'coat', 'chef', 'wrap'):
        c.polygon([(60, 352), (100, 342), (82, 318)], a if kind in ('polo', 'chef') else fixed(*light(main, 0.3)), ink, 4)
    if kind == 'blouse':
        c.ellipse(88, 348, 24, 14, a, ink, 4)
    if kind == 'coat':
        c.capsule(-130, 205, 100, 205, 7, edge)  # the belt
        c.polygon([(28, 196), (68, 196), (66, 166), (30, 166)], fixed(*shade(main, 0.85)), ink, 4)  # a pocket
    if kind == 'chef':
        for x, y in ((78, 300), (82, 262), (80, 226)):
            c.ellipse(x, y, 5.5, 5.5, a, ink, 2)
    if kind in ('jacket', 'cardigan', 'tux', 'puffer'):
        inner = fixed(*acc) if kind != 'puffer' else fixed(*shade(main, 0.85))
        c.polygon([(86, 352), (114, 320), (114, 230), (100, HEM + 4), (84, HEM + 4), (88, 300)], inner)
        c.line([(88, 350), (86, 300), (84, HEM + 4)], 3, ink)
        if kind in ('jacket', 'tux'):
            c.polygon([(86, 352), (60, 330), (84, 296)], fixed(*shade(main, 0.8)), ink, 4)  # a lapel
        if kind == 'cardigan':
            for y in (310, 270, 230):
                c.ellipse(82, y, 5, 5, fixed(*acc), ink, 2)
        if kind == 'tux':
            c.polygon([(92, 346), (112, 336), (112, 356)], fixed(*rgb('black')), ink, 3)
            c.polygon([(92, 346), (72, 336), (72, 356)], fixed(*rgb('black')), ink, 3)
    if kind == 'hoodie':
        c.ellipse(-38, 348, 46, 34, m, ink, W)           # the hood lies on the back
        c.ellipse(-38, 350, 28, 18, edge)
        c.polygon([(20, 232), (86, 232), (96, 196), (12, 196)], fixed(*shade(main, 0.85)), ink, 4)  # the pocket
        c.line([(78, 338), (74, 300)], 2, fixed(*light(main, 0.6)))
    if kind == 'jumper':
        c.capsule(-130, HEM + 6, 98, HEM + 6, 7, edge)   # the ribbed hem
    if kind == 'sailor':
        c.polygon([(-60, 360), (0, 360), (10, 300), (-70, 300)], a, ink, 4)  # the square collar at the back
        c.polygon([(60, 350), (104, 336), (86, 300)], a, ink, 4)
        c.polygon([(90, 306), (104, 292), (98, 276), (84, 292)], fixed(*rgb('red')), ink, 3)
        with c.inside(*region):
            for y in (232, 200):
                c.capsule(-150, y, 150, y, 5, a)
    if kind == 'wrap':
        c.line([(96, 346), (40, 250), (70, 196)], 3, ink)
        with c.inside(*region):
            c.polygon([(-170, 196), (150, 196), (150, 214), (-170, 214)], a)  # the belt
    if kind in ('hero', 'tee', 'jersey') and pat in ('star', 'heart'):
        shape = star(50, 262, 30, 13) if pat == 'star' else heart(50, 258, 30)
        c.polygon(shape, a, ink, 4)
    if kind == 'hero':
        c.polygon([(-20, 360), (-100, 340), (-150, 200), (-60, 240)], fixed(*rgb('sky')), ink, 4)  # the short cape
    if kind in ('tee', 'jersey', 'polo', 'jumper', 'hoodie', 'hero'):
        c.arc(80, 346, 26, 14, 200, 340, 4, edge)        # the neckline
    if kind == 'puffer':
        c.capsule(60, 352, 104, 346, 10, m, ink, 4)      # the high collar
    if kind in ('tank', 'sundress'):
        c.capsule(60, 350, 100, 326, 5, edge)            # the strap


def draw_sleeve(c, d, side):
    kind, main_n, acc_n, pat = d[:4]
    main = shade(rgb(main_n), SIDE_SHADE[side])
    acc = rgb(acc_n)
    x = ARM[side]
    m = fixed(*main)
    c.capsule(x, 240, x, 150, 27, INK)
    c.capsule(x, 240, x, 150, 27 - W, m)
    if pat in ('stripes', 'vstripes', 'check', 'dots', 'stars', 'flowers', 'sequins', 'rainbow', 'zigzag', 'blobs', 'quilt'):
        pattern(c, pat, main, acc, [[(x - 22 + 22 * math.cos(t / 8 * math.pi), 195 + 66 * math.sin(t / 8 * math.pi)) for t in range(16)]],
                (x - 27, 125, x + 27, 265))
    c.ellipse(x - 8, 225, 8, 18, fixed(*light(main)), alpha=0.55)
    cuff = fixed(*acc) if kind in ('jersey', 'hero', 'sailor', 'tux', 'chef') or pat == 'band' else fixed(*shade(main, 0.7))
    c.capsule(x - 18, 152, x + 18, 152, 6, cuff)


# ---- bottoms ----
def belly_region(kind):
    body = cut(ellipse_pts(*BODY), WAIST, 'below')
    if kind in SKIRTS:
        flare = [(-136, 200), (104, 200), (128, SKIRT_HEM + 6), (118, SKIRT_HEM - 2), (-146, SKIRT_HEM - 2), (-154, SKIRT_HEM + 6)]
        return [body, flare]
    return [body]


def draw_belly(c, d):
    kind, main_n, acc_n, pat = d[:4]
    main, acc = rgb(main_n), rgb(acc_n)
    m, a = fixed(*main), fixed(*acc)
    edge = fixed(*shade(main, 0.6))
    region = belly_region(kind)
    mass(c, region, m)
    if pat not in ('band', 'pocket', 'plain'):
        pattern(c, pat, main, acc, region, (-160, 110, 140, 240))
    with c.inside(*region):
        c.capsule(-150, WAIST - 8, 130, WAIST - 8, 9, edge if kind not in SKIRTS else fixed(*shade(main, 0.8)))  # waistband
        if pat == 'band':
            c.polygon([(-40, 110), (-24, 110), (-24, 205), (-40, 205)], a)
    if kind in ('trousers', 'flares', 'shorts') and pat not in ('band',):
        c.line([(70, 200), (76, 168)], 2.5, edge)  # the fly
    if kind == 'tutu':
        pts = []
        for i in range(15):
            x = -152 + i * 19
            pts += [(x, SKIRT_HEM + 10), (x + 9, SKIRT_HEM - 6)]
        c.line(pts, 4, fixed(*light(main, 0.5)))


def draw_leg(c, d, side, part):
    kind, main_n, acc_n, pat = d[:4]
    main = shade(rgb(main_n), SIDE_SHADE[side])
    acc = rgb(acc_n)
    m = fixed(*main)
    if part == 'thigh':
        x = THIGH[side]
        if kind in SKIRTS:
            region = [cut(ellipse_pts(x, 165, 52, 62), SKIRT_HEM - 2, 'above')]
        elif kind == 'shorts':
            region = [cut(ellipse_pts(x, 165, 53, 62), 118, 'above')]
        else:
            region = [ellipse_pts(x, 165, 52, 62)]
        mass(c, region, m)
        box = (x - 60, 100, x + 60, 232)
    else:
        x = SHIN[side]
        wide = 31 if kind == 'flares' else 24
        region = [[(x - 24, 122), (x + 24, 122), (x + wide, 40), (x - wide, 40)]]
        mass(c, region, m)
        box = (x - 32, 30, x + 32, 130)
    if pat in ('stripes', 'vstripes', 'check', 'dots', 'sequins', 'rainbow', 'zigzag', 'blobs', 'stars', 'flowers', 'pleats'):
        pattern(c, pat, main, acc, region, box)
    if pat == 'band':
        with c.inside(*region):
            c.polygon([(x - 8, box[1]), (x + 4, box[1]), (x + 4, box[3]), (x - 8, box[3])], fixed(*acc))
    if pat == 'pocket' and part == 'thigh':
        c.polygon([(x - 26, 178), (x + 18, 178), (x + 18, 146), (x - 26, 146)], fixed(*shade(main, 0.85)), INK, 4)
    with c.inside(*region):
        if part == 'thigh':
            c.ellipse(x - 16, 190, 14, 20, fixed(*light(main)), alpha=0.55)
            if kind == 'shorts':
                c.capsule(x - 60, 123, x + 60, 123, 5, fixed(*shade(main, 0.65)))
            if kind == 'tutu':
                c.capsule(x - 60, SKIRT_HEM + 2, x + 60, SKIRT_HEM + 2, 5, fixed(*light(main, 0.5)))
        else:
            c.capsule(x - 40, 46, x + 40, 46, 5, fixed(*acc) if pat == 'band' else fixed(*shade(main, 0.65)))


# ---- what pet_art.py writes with the skeleton ----
def pieces():
    """(skin, slot, attachment, image, painter, centre x, centre y, width, height) for every piece."""
    out = []
    for i, d in enumerate(CLOTHES, 1):
        skin = 'clothes_%02d' % i
        out.append((skin, 'top', 'top', 'wardrobe/' + skin, lambda c, d=d: draw_top(c, d), -10, 255, 300, 260))
        if d[0] in SLEEVED:
            for side in ('l', 'r'):
                out.append((skin, side + '_arm_up', side + '_arm_up', 'wardrobe/%s_sleeve_%s' % (skin, side),
                            lambda c, d=d, s=side: draw_sleeve(c, d, s), ARM[side], 196, 64, 150))
    for i, d in enumerate(BOTTOMS, 1):
        skin = 'bottoms_%02d' % i
        tall = d[0] in SKIRTS
        out.append((skin, 'doctor_body', 'doctor_belly', 'wardrobe/' + skin, lambda c, d=d: draw_belly(c, d),
                    -10, 175 if tall else 190, 280, 130 if tall else 100))
        for side in ('l', 'r'):
            out.append((skin, side + '_leg_up', side + '_leg_up', 'wardrobe/%s_thigh_%s' % (skin, side),
                        lambda c, d=d, s=side: draw_leg(c, d, s, 'thigh'), THIGH[side], 165, 116, 136))
            if d[0] in LEGGED:
                out.append((skin, side + '_leg_middle', side + '_leg_middle', 'wardrobe/%s_shin_%s' % (skin, side),
                            lambda c, d=d, s=side: draw_leg(c, d, s, 'shin'), SHIN[side], 77, 60, 112))
    return out


# ---- the shop's pictures ----
def shop_main(pet_svg, view, w, h, title):
    """The pet's drawing of the torso or belly piece cut to the shop's frame."""
    body = pet_svg.split('\n')
    body = [ln for ln in body if not ln.startswith('<?xml') and not ln.startswith('<svg') and ln != '</svg>'
            and '<title>' not in ln]
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="%s" preserveAspectRatio="xMidYMid meet">\n'
            '<title>%s</title>\n%s\n</svg>\n' % (svg.num(w), svg.num(h), view, title, '\n'.join(body)))


def shop_piece(w, h, title, colour, acc, kind, pat, cut_at=None):
    """A sleeve, a trouser leg or a cuff of the paper doll: a rounded piece with its pattern."""
    hh = cut_at if cut_at else h - 1.5
    col = hexs(colour)
    parts = ['<rect x="0.75" y="0.75" width="%s" height="%s" rx="4" fill="%s" stroke="%s" stroke-width="1.25"/>'
             % (svg.num(w - 1.5), svg.num(hh), col, svg.INK)]
    clip = '<clipPath id="p"><rect x="1.4" y="1.4" width="%s" height="%s" rx="3.4"/></clipPath>' % (svg.num(w - 2.8), svg.num(hh - 1.3))
    inner = []
    a = hexs(acc)
    if pat == 'stripes':
        inner += ['<rect x="0" y="%s" width="%s" height="2.5" fill="%s"/>' % (y, w, a) for y in range(3, int(hh), 6)]
    elif pat in ('vstripes', 'pleats'):
        inner += ['<rect x="%s" y="0" width="2.5" height="%s" fill="%s"/>' % (x, h, a if pat == 'vstripes' else hexs(shade(colour, 0.7)))
                  for x in range(3, int(w), 6)]
    elif pat == 'rainbow':
        inner += ['<rect x="0" y="%s" width="%s" height="3" fill="%s"/>' % (3 * k, w, PAL[RAINBOW[k % 6]]) for k in range(int(hh / 3) + 1)]
    elif pat == 'check':
        d = hexs(shade(colour, 0.7))
        inner += ['<rect x="%s" y="0" width="3" height="%s" fill="%s" opacity="0.6"/>' % (x, h, d) for x in range(2, int(w), 8)]
        inner += ['<rect x="0" y="%s" width="%s" height="3" fill="%s" opacity="0.6"/>' % (y, w, d) for y in range(2, int(h), 8)]
    elif pat in ('dots', 'sequins', 'stars', 'flowers', 'blobs'):
        fill = a if pat != 'sequins' else hexs(light(colour, 0.55))
        if pat == 'blobs':
            fill = hexs(shade(colour, 0.7))
        inner += ['<circle cx="%s" cy="%s" r="1.6" fill="%s"/>' % (x + (2 if (y // 6) % 2 else 0), y, fill)
                  for y in range(4, int(hh), 6) for x in range(4, int(w), 5)]
    elif pat == 'zigzag':
        for y in range(6, int(hh), 9):
            pts = ' '.join('%s,%s' % (x, y + (2 if (x // 3) % 2 else -2)) for x in range(0, int(w) + 3, 3))
            inner.append('<polyline points="%s" fill="none" stroke="%s" stroke-width="1.4"/>' % (pts, a))
    elif pat == 'band':
        inner.append('<rect x="%s" y="0" width="3" height="%s" fill="%s"/>' % (svg.num(w / 2 - 1.5), h, a))
    inner.append('<rect x="2.5" y="2.5" width="3.5" height="%s" rx="1.5" fill="#ffffff" opacity="0.35"/>' % svg.num(max(2, hh - 7)))
    cuffc = a if pat == 'band' or kind in ('jersey', 'hero', 'sailor', 'tux', 'chef') else hexs(shade(colour, 0.65))
    inner.append('<line x1="1.5" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="1.5"/>' % (svg.num(hh - 1.5), svg.num(w - 1.5), svg.num(hh - 1.5), cuffc))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">\n<title>%s</title>\n'
            '<defs>%s</defs>\n%s\n<g clip-path="url(#p)">%s</g>\n</svg>\n'
            % (svg.num(w), svg.num(h), svg.num(w), svg.num(h), title, clip, parts[0], ''.join(inner)))


# The shop's frames: the torso as the paper doll wears it (view box of the 300 by 260 drawing)
# and the belly piece (of the 280 by 100, or a skirt's 280 by 130).
TOP_VIEW, TOP_W, TOP_H = (17, 7, 256, 205), 85.3, 68.3
DRESS_VIEW_H = 253
BOTTOM_VIEW, BOTTOM_W, BOTTOM_H = (12, 23, 246, 68), 81.2, 22.4
SKIRT_VIEW_H = 102
FRAMES = {'clothes': (DRESSES, TOP_VIEW, TOP_W, TOP_H, DRESS_VIEW_H),
          'bottoms': (SKIRTS, BOTTOM_VIEW, BOTTOM_W, BOTTOM_H, SKIRT_VIEW_H)}


def shop_rows():
    """The catalogue rows, by list."""
    rows = {'clothes': [], 'bottoms': []}
    for cat, designs in (('clothes', CLOTHES), ('bottoms', BOTTOMS)):
        for i, d in enumerate(designs, 1):
            name = '%s_%02d' % (cat, i)
            _, w, h = shop_frame(cat, d)
            base_h, base_y = (TOP_H, 4) if cat == 'clothes' else (BOTTOM_H, 30)
            r = dict(skin=name, **level_and_price(cat, i), name_array='wardrobe_' + cat, name_index=i, sort_index=i,
                     img=name, w=w, h=h, off_x=0, off_y=round(base_y - base_h / 2 + h / 2, 1) if h != base_h else base_y)
            if cat == 'clothes' and d[0] in SLEEVED:
                r.update(sleeve=name + '_sleeve', sw=14, sh=22)
            if cat == 'bottoms' and d[0] not in SKIRTS:
                r['mid'] = name + '_leg'
            if cat == 'bottoms' and d[0] in LEGGED:
                r['bot'] = name + '_foot'
            rows[cat].append(r)
    return rows


# The first rows keep the levels and prices they always had; later ones climb to level 30.
FIRST = {1: (1, 0), 2: (1, 0), 3: (6, 125), 4: (8, 150), 5: (10, 175), 6: (12, 200), 7: (14, 225), 8: (16, 250)}
CHRISTMAS = {'clothes': {26, 27}, 'bottoms': set()}


def level_and_price(cat, i):
    first = 9 if cat == 'clothes' else 5
    count = len(CLOTHES if cat == 'clothes' else BOTTOMS)
    if i < first:
        level, price = FIRST[i]
        return dict(locked=level, price=price)
    level = 2 + (i - first) * 28 // (count - first)
    r = dict(locked=level)
    if (i - first) % 7 == 6:
        r.update(price=level, currency='diamonds')
    else:
        r.update(price=25 * level + 25)
    if i in CHRISTMAS[cat]:
        r.update(pack='christmas', exclude_friend=True)
    return r


def shop_frame(cat, d):
    """The view box of the pet's drawing that the shop shows, and the picture's size."""
    tall_kinds, (x, y, vw, vh), w, h, tall_vh = FRAMES[cat]
    if d[0] in tall_kinds:
        h = round(h * tall_vh / vh, 1)
        vh = tall_vh
    return '%d %d %d %d' % (x, y, vw, vh), w, h


def shop_pictures():
    made = {}
    drawn = {}
    for skin, slot, att, image, fn, cx, cy, w, h in pieces():
        if slot in ('top', 'doctor_body'):
            cv = Canvas(cx, cy, w, h)
            fn(cv)
            drawn[skin] = cv.t.svg((0, 0, 0), '')
    base = 'assets/art/images/shop/wardrobe/'
    titles = {'clothes': 'the top %s (%s) as the shop and the wish bubble show it',
              'bottoms': 'the bottoms %s (%s) as the shop shows them'}
    for cat, designs in (('clothes', CLOTHES), ('bottoms', BOTTOMS)):
        for i, d in enumerate(designs, 1):
            name = '%s_%02d' % (cat, i)
            view, w, h = shop_frame(cat, d)
            made[base + name + '.svg'] = shop_main(drawn[name], view, w, h, titles[cat] % (name, d[4]))
            colours = (rgb(d[1]), rgb(d[2]), d[0], d[3])
            if cat == 'clothes' and d[0] in SLEEVED:
                made[base + name + '_sleeve.svg'] = shop_piece(14, 22, 'the sleeve of %s over the front arm' % name, *colours)
            if cat == 'bottoms' and d[0] not in SKIRTS:
                made[base + name + '_leg.svg'] = shop_piece(17, 30, 'a leg of %s' % name, *colours,
                                                            18 if d[0] == 'shorts' else None)
            if cat == 'bottoms' and d[0] in LEGGED:
                made[base + name + '_foot.svg'] = shop_piece(18, 19, 'the lower leg of %s, over the paw' % name, *colours, 12)
    return made


def splice_lists(root, rows):
    """Writes the lists of `rows` (list name -> rows) into the catalogue, one row a line, as its
    other lists stand; the rest of the file stays as it is."""
    path = os.path.join(root, 'assets/data/items_def_wardrobe.json')
    out = []
    skip = False
    for ln in open(path).read().split('\n'):
        key = ln.strip().rstrip(':').strip('"').split('"')[0] if ln.startswith('  "') else None
        if skip:
            if ln.startswith('  ]'):
                skip = False
                out.append(ln)
            continue
        out.append(ln)
        if key in rows and ln.rstrip().endswith('['):
            body = ['    ' + json.dumps(r, ensure_ascii=False) for r in rows[key]]
            out.append(',\n'.join(body))
            skip = True
    new = '\n'.join(out)
    json.loads(new)  # still a document
    with open(path, 'w') as f:
        f.write(new)


def run(pictures, write_rows, stale_rows, label):
    """The generators' command line: --rows writes the rows and names, --check compares."""
    rows = '--rows' in sys.argv
    if rows:
        sys.argv.remove('--rows')
    a = svg.arguments()
    if rows:
        write_rows(a.root)
    faults = svg.write_or_check(a.root, pictures(), a.check, label)
    if a.check:
        for line in stale_rows(a.root):
            print(line)
            faults += 1
    return 1 if faults else 0


def write_rows(root):
    """The clothes and bottoms rows of the catalogue and their names in the language tables."""
    splice_lists(root, shop_rows())
    for k, lang in enumerate(LANGS):
        p = os.path.join(root, 'assets/languages/language_%s.json' % lang)
        table = json.load(open(p))
        table['wardrobe_clothes'] = [{'text': d[4 + k]} for d in CLOTHES]
        table['wardrobe_bottoms'] = [{'text': d[4 + k]} for d in BOTTOMS]
        with open(p, 'w') as f:
            f.write(json.dumps(table, indent=1, ensure_ascii=False) + '\n')


def stale_rows(root):
    """The catalogue lists and language lists that differ from the table here."""
    out = []
    doc = json.load(open(os.path.join(root, 'assets/data/items_def_wardrobe.json')))
    for key, rows in shop_rows().items():
        if doc.get(key) != rows:
            out.append('items_def_wardrobe.json: the %s rows are not the ones pet_wardrobe.py makes' % key)
    for k, lang in enumerate(LANGS):
        table = json.load(open(os.path.join(root, 'assets/languages/language_%s.json' % lang)))
        for key, designs in (('wardrobe_clothes', CLOTHES), ('wardrobe_bottoms', BOTTOMS)):
            if table.get(key) != [{'text': d[4 + k]} for d in designs]:
                out.append('language_%s.json: %s is not the list pet_wardrobe.py makes' % (lang, key))
    return out


def main():
    return run(shop_pictures, write_rows, stale_rows, 'pet_wardrobe.py')


if __name__ == '__main__':
    sys.exit(main())
