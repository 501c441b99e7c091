// Stock made the way an administrator makes it: catalogue calls to the core through the page's
// bridge, as the inventory screen would. The page must be signed in as an administrator.
import { randomInt } from 'node:crypto';

import type { Page } from '@playwright/test';

import { rpc } from './flows';

export interface StockItem {
  genericName: string;
  brandName?: string;
  barcode?: string;
  salePrice: number;
  quantity: number;
  expiryDate?: string;
}

/** Creates each product with one batch; gives the batch ids in the same order. */
export async function addStock(page: Page, items: StockItem[]): Promise<string[]> {
  const batchIds: string[] = [];
  for (const item of items) {
    const product = await rpc<{ id: string }>(page, 'catalogue.createProduct', {
      genericName: item.genericName,
      brandName: item.brandName,
      barcode: item.barcode,
      defaultSalePrice: item.salePrice,
    });
    const batch = await rpc<{ id: string }>(page, 'catalogue.addBatch', {
      productId: product.id,
      quantity: item.quantity,
      salePrice: item.salePrice,
      expiryDate: item.expiryDate ?? '2035-12-31',
    });
    batchIds.push(batch.id);
  }
  return batchIds;
}

/** A barcode no other test used. The catalogue is shared through the cloud, so a code used twice
 * would find another test's product first. */
export function uniqueBarcode(): string {
  return String(randomInt(10 ** 11, 10 ** 12));
}
