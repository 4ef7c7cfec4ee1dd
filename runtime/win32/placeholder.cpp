namespace vk {}
