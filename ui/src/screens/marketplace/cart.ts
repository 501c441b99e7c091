/**
 * The marketplace's screen-side rules: the cart (one line per offer, quantities of at least 1) and
 * which offers the search and category filter show. Pure functions over immutable arrays.
 */
import type { CartLine, CatalogueItem } from '../../bridge/core-types';

/** A new line with the offer's minimum order, or one more of the line it already has. */
export function addToCart(cart: CartLine[], item: CatalogueItem): CartLine[] {
  if (cart.some((line) => line.item.id === item.id)) {
    return cart.map((line) => (line.item.id === item.id ? { ...line, quantity: line.quantity + 1 } : line));
  }
  return [...cart, { item, quantity: item.minOrderQty }];
}

/** Replaces the line's quantity; a quantity below 1 changes nothing. */
export function setCartQuantity(cart: CartLine[], itemId: string, quantity: number): CartLine[] {
  if (quantity < 1) return cart;
  return cart.map((line) => (line.item.id === itemId ? { ...line, quantity } : line));
}

export function removeFromCart(cart: CartLine[], itemId: string): CartLine[] {
  return cart.filter((line) => line.item.id !== itemId);
}

/** Every category of the catalogue once, in the order it first appears. */
export function categoriesOf(catalogue: CatalogueItem[]): string[] {
  return [...new Set(catalogue.map((item) => item.category))];
}

/** The offers whose product or supplier name holds the search text (any case) and, when a
 * category is chosen, of exactly that category. */
export function visibleItems(catalogue: CatalogueItem[], search: string, category: string | null): CatalogueItem[] {
  const needle = search.toLowerCase();
  return catalogue.filter(
    (item) =>
      (needle === '' ||
        item.productName.toLowerCase().includes(needle) ||
        item.supplierName.toLowerCase().includes(needle)) &&
      (category === null || item.category === category),
  );
}
